/**
 * Changes to a layout order that the search tries, and the lists of places where each applies. Every move works on
 * a copy and returns the very same order when it does not apply, so "changed" is a reference comparison.
 */
import type { NodeId } from '../graph.ts';
import type { LayoutOrder, LayoutStructure } from '../order/layout-order.ts';

/** A person with the unions and partners that follow it, or consecutive siblings with theirs. */
export interface OrderBlock {
  /** The parent (filiation source) the block's persons share; null when none. */
  readonly cle: NodeId | null;
  readonly ids: NodeId[];
}

export interface MoveContext {
  readonly structure: LayoutStructure;
  readonly pinned: ReadonlySet<NodeId>;
  readonly unions: ReadonlySet<NodeId>;
}

export function orderBlocks(list: readonly NodeId[], ctx: MoveContext): OrderBlock[] {
  const { parentsByUnion, parentUnionOfPerson } = ctx.structure;
  const blocks: OrderBlock[] = [];
  let current: OrderBlock | null = null;
  let previous: NodeId | undefined;
  for (const id of list) {
    if (ctx.unions.has(id)) {
      if (current === null) blocks.push((current = { cle: null, ids: [] }));
      current.ids.push(id);
    } else {
      const parent = parentUnionOfPerson.get(id) ?? null;
      const partnerOfPrevious =
        previous !== undefined && ctx.unions.has(previous) && (parentsByUnion.get(previous) ?? []).includes(id);
      if (current !== null && (partnerOfPrevious || (parent !== null && parent === current.cle))) {
        current.ids.push(id);
      } else {
        blocks.push((current = { cle: parent, ids: [id] }));
      }
    }
    previous = id;
  }
  return blocks;
}

// The search asks for the blocks of the same rows over and over (moves copy only the rows they change), so the
// blocks of each row are kept while the row lives. Block lists and blocks are never changed once made.
const rowBlocks = new WeakMap<MoveContext, WeakMap<readonly NodeId[], readonly OrderBlock[]>>();

/** `orderBlocks` of a row of an order, shared: callers copy the list before changing it. */
function blocksOf(row: readonly NodeId[], ctx: MoveContext): readonly OrderBlock[] {
  let perRow = rowBlocks.get(ctx);
  if (!perRow) rowBlocks.set(ctx, (perRow = new WeakMap()));
  let blocks = perRow.get(row);
  if (!blocks) perRow.set(row, (blocks = orderBlocks(row, ctx)));
  return blocks;
}

function withRow(order: LayoutOrder, generation: number, row: NodeId[]): LayoutOrder {
  const copy: LayoutOrder = new Map(order);
  copy.set(generation, row);
  return copy;
}

function sameList(a: readonly NodeId[], b: readonly NodeId[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

function holdsPinned(block: OrderBlock, ctx: MoveContext): boolean {
  return block.ids.some((id) => ctx.pinned.has(id));
}

function sortedGenerations(order: LayoutOrder): number[] {
  return [...order.keys()].sort((a, b) => a - b);
}

// ----------------------------------------------------------------------------------------------------------
// Split sibships

export interface SplitSibship {
  readonly gen: number;
  readonly cle: NodeId;
  /** Foreign blocks inside the sibship's span. */
  readonly etrangers: number;
}

/** Block indices of each sibship of a row, in order of first appearance. */
function sibshipsOf(blocks: readonly OrderBlock[]): Map<NodeId, number[]> {
  const sibships = new Map<NodeId, number[]>();
  blocks.forEach((block, i) => {
    if (block.cle === null) return;
    const list = sibships.get(block.cle);
    if (list) list.push(i);
    else sibships.set(block.cle, [i]);
  });
  return sibships;
}

function isSplit(indices: readonly number[]): boolean {
  return indices.length >= 2 && indices[indices.length - 1] - indices[0] + 1 !== indices.length;
}

function spanHoldsPinned(blocks: readonly OrderBlock[], indices: readonly number[], ctx: MoveContext): boolean {
  for (let i = indices[0]; i <= indices[indices.length - 1]; i++) if (holdsPinned(blocks[i], ctx)) return true;
  return false;
}

export function splitSibships(order: LayoutOrder, ctx: MoveContext): SplitSibship[] {
  const result: SplitSibship[] = [];
  for (const gen of sortedGenerations(order)) {
    const blocks = blocksOf(order.get(gen)!, ctx);
    for (const [cle, indices] of sibshipsOf(blocks)) {
      if (!isSplit(indices) || spanHoldsPinned(blocks, indices, ctx)) continue;
      const span = indices[indices.length - 1] - indices[0] + 1;
      result.push({ gen, cle, etrangers: span - indices.length });
    }
  }
  return result.sort(
    (a, b) => b.etrangers - a.etrangers || a.gen - b.gen || (a.cle < b.cle ? -1 : a.cle > b.cle ? 1 : 0),
  );
}

/** The blocks of one sibship gathered around its largest run of consecutive blocks. */
function gatheredBlocks(blocks: readonly OrderBlock[], cle: NodeId): OrderBlock[] | null {
  const indices = blocks.flatMap((b, i) => (b.cle === cle ? [i] : []));
  if (indices.length < 2) return null;
  let best: [start: number, end: number, size: number] | null = null;
  for (let k = 0; k < indices.length; ) {
    let end = k;
    while (end + 1 < indices.length && indices[end + 1] === indices[end] + 1) end++;
    let size = 0;
    for (let t = k; t <= end; t++) size += blocks[indices[t]].ids.length;
    if (best === null || size > best[2]) best = [indices[k], indices[end], size];
    k = end + 1;
  }
  const [start, end] = best!;
  const before = indices.filter((i) => i < start).map((i) => blocks[i]);
  const after = indices.filter((i) => i > end).map((i) => blocks[i]);
  if (before.length === 0 && after.length === 0) return null;
  const moved = new Set([...before, ...after]);
  const result: OrderBlock[] = [];
  blocks.forEach((block, i) => {
    if (moved.has(block)) return;
    if (i === start) result.push(...before);
    result.push(block);
    if (i === end) result.push(...after);
  });
  return result;
}

export function gatherSibship(order: LayoutOrder, gen: number, cle: NodeId, ctx: MoveContext): LayoutOrder {
  const row = order.get(gen);
  if (!row) return order;
  const gathered = gatheredBlocks(blocksOf(row, ctx), cle);
  if (!gathered) return order;
  const next = gathered.flatMap((b) => b.ids);
  return sameList(next, row) ? order : withRow(order, gen, next);
}

const GATHERINGS_PER_ROW = 3;

export function gatherAllSibships(order: LayoutOrder, ctx: MoveContext): LayoutOrder {
  let result = order;
  for (const gen of sortedGenerations(order)) {
    let blocks = blocksOf(order.get(gen)!, ctx);
    let changed = false;
    for (let time = 0; time < GATHERINGS_PER_ROW; time++) {
      let target: NodeId | null = null;
      for (const [cle, indices] of sibshipsOf(blocks)) {
        if (isSplit(indices) && !spanHoldsPinned(blocks, indices, ctx)) {
          target = cle;
          break;
        }
      }
      if (target === null) break;
      const gathered = gatheredBlocks(blocks, target);
      if (!gathered) break;
      blocks = gathered;
      changed = true;
    }
    if (changed) {
      const next = blocks.flatMap((b) => b.ids);
      if (!sameList(next, order.get(gen)!)) result = withRow(result, gen, next);
    }
  }
  return result;
}

// ----------------------------------------------------------------------------------------------------------
// Free and mirrored runs

type RunClass = 'libre' | 'miroir';

export function sortFreeAndMirrorRuns(
  order: LayoutOrder,
  xOf: (id: NodeId) => number | undefined,
  ctx: MoveContext,
): LayoutOrder {
  const { mirrorSet } = ctx.structure;
  let result = order;
  for (const gen of sortedGenerations(order)) {
    const row = order.get(gen)!;
    const blocks = blocksOf(row, ctx);
    const blockX = (b: OrderBlock): number | undefined => {
      const own = b.cle === null ? undefined : xOf(b.cle);
      if (own !== undefined) return own;
      let least: number | undefined;
      for (const id of b.ids) {
        const x = xOf(id);
        if (x !== undefined && (least === undefined || x < least)) least = x;
      }
      return least;
    };

    const output: OrderBlock[] = [];
    let run: { cls: RunClass; blocks: OrderBlock[]; xs: number[] } | null = null;
    const flush = () => {
      if (run === null) return;
      if (run.blocks.length < 2) output.push(...run.blocks);
      else output.push(...regroupRun(run.blocks, run.xs, run.cls));
      run = null;
    };
    for (const block of blocks) {
      const cls = runClassOf(block, mirrorSet);
      const x = blockX(block);
      if (cls === null || x === undefined || holdsPinned(block, ctx)) {
        flush();
        output.push(block);
        continue;
      }
      if (run !== null && run.cls !== cls) flush();
      if (run === null) run = { cls, blocks: [], xs: [] };
      run.blocks.push(block);
      run.xs.push(x);
    }
    flush();
    const next = output.flatMap((b) => b.ids);
    if (!sameList(next, row)) result = withRow(result, gen, next);
  }
  return result;
}

// Blocks live as long as their row, and their class depends on nothing else: each is classified once.
const runClasses = new WeakMap<OrderBlock, RunClass | null>();

function runClassOf(block: OrderBlock, mirrorSet: ReadonlySet<NodeId>): RunClass | null {
  let cls = runClasses.get(block);
  if (cls === undefined) runClasses.set(block, (cls = classifyBlock(block, mirrorSet)));
  return cls;
}

function classifyBlock(b: OrderBlock, mirrorSet: ReadonlySet<NodeId>): RunClass | null {
  const inMirror = b.ids.filter((id) => mirrorSet.has(id)).length;
  // Without a parent, a block is mirrored when all of it is, and free otherwise.
  if (b.cle === null) return inMirror === b.ids.length ? 'miroir' : 'libre';
  if (inMirror === 0 && !mirrorSet.has(b.cle)) return 'libre';
  if (inMirror === b.ids.length && mirrorSet.has(b.cle)) return 'miroir';
  return null;
}

function regroupRun(blocks: readonly OrderBlock[], xs: readonly number[], cls: RunClass): OrderBlock[] {
  const groups = new Map<string, { x: number; blocks: OrderBlock[] }>();
  blocks.forEach((block, i) => {
    const key = block.cle === null ? `seul-${i}` : `cle:${block.cle}`;
    const group = groups.get(key);
    if (group) group.blocks.push(block);
    else groups.set(key, { x: xs[i], blocks: [block] });
  });
  const sorted = [...groups.values()].sort((a, b) => (cls === 'libre' ? a.x - b.x : b.x - a.x));
  return sorted.flatMap((g) => g.blocks);
}

// ----------------------------------------------------------------------------------------------------------
// Partners

export interface PartnerSwap {
  readonly gen: number;
  /** Position of the first person of the triple person, union, person. */
  readonly i: number;
  /** One of the two persons has parents in the diagram. */
  readonly porteur: boolean;
}

function mirrorAgrees(ids: readonly NodeId[], ctx: MoveContext): boolean {
  const inMirror = ids.filter((id) => ctx.structure.mirrorSet.has(id)).length;
  return inMirror === 0 || inMirror === ids.length;
}

export function partnerSwapCandidates(order: LayoutOrder, ctx: MoveContext): PartnerSwap[] {
  const { parentsByUnion, parentUnionOfPerson } = ctx.structure;
  const result: PartnerSwap[] = [];
  for (const gen of sortedGenerations(order)) {
    const row = order.get(gen)!;
    for (let i = 0; i + 2 < row.length; i++) {
      const [a, u, b] = [row[i], row[i + 1], row[i + 2]];
      if (ctx.unions.has(a) || !ctx.unions.has(u) || ctx.unions.has(b)) continue;
      const partners = parentsByUnion.get(u) ?? [];
      if (!partners.includes(a) || !partners.includes(b)) continue;
      if (ctx.pinned.has(a) || ctx.pinned.has(b) || !mirrorAgrees([a, u, b], ctx)) continue;
      result.push({ gen, i, porteur: parentUnionOfPerson.has(a) || parentUnionOfPerson.has(b) });
    }
  }
  return [...result.filter((c) => c.porteur), ...result.filter((c) => !c.porteur)];
}

export function swapPartners(order: LayoutOrder, gen: number, i: number): LayoutOrder {
  const row = order.get(gen);
  if (!row || i < 0 || i + 2 >= row.length || row[i] === row[i + 2]) return order;
  const next = [...row];
  [next[i], next[i + 2]] = [next[i + 2], next[i]];
  return withRow(order, gen, next);
}

const partnerLists = new WeakMap<MoveContext, Map<NodeId, readonly NodeId[]>>();

/** A union's partners without repeats, worked out once per run. */
function distinctPartners(union: NodeId, ctx: MoveContext): readonly NodeId[] {
  let lists = partnerLists.get(ctx);
  if (!lists) partnerLists.set(ctx, (lists = new Map()));
  let partners = lists.get(union);
  if (!partners) lists.set(union, (partners = [...new Set(ctx.structure.parentsByUnion.get(union) ?? [])]));
  return partners;
}

/** Bounds the repetition of `flankPartners` in one row (each step strictly helps, this is only a guard). */
const FLANK_STEPS_PER_ROW = 1000;

export function flankPartners(order: LayoutOrder, ctx: MoveContext): LayoutOrder {
  const { unionsByPerson } = ctx.structure;
  let result = order;
  for (const gen of sortedGenerations(order)) {
    let row = order.get(gen)!;
    let changed = false;
    for (let step = 0; step < FLANK_STEPS_PER_ROW; step++) {
      let applied = false;
      for (let k = 0; k + 1 < row.length && !applied; k++) {
        const union = row[k];
        if (!ctx.unions.has(union)) continue;
        const partners = distinctPartners(union, ctx);
        if (partners.length !== 2) continue;
        const u = row[k + 1];
        if (!partners.includes(u)) continue;
        const d = partners[0] === u ? partners[1] : partners[0];
        const at = row.indexOf(d);
        if (at < 0 || at >= k - 1) continue;
        if ((unionsByPerson.get(d)?.length ?? 0) !== 2 || (unionsByPerson.get(u)?.length ?? 0) !== 1) continue;
        if (ctx.pinned.has(d) || ctx.pinned.has(u) || !mirrorAgrees([union, u, d], ctx)) continue;
        const rest = row.filter((id) => id !== union && id !== u);
        const before = rest.indexOf(d);
        row = [...rest.slice(0, before), u, union, ...rest.slice(before)];
        applied = true;
        changed = true;
      }
      if (!applied) break;
    }
    if (changed && !sameList(row, order.get(gen)!)) result = withRow(result, gen, row);
  }
  return result;
}

// ----------------------------------------------------------------------------------------------------------
// Blocks

export interface BlockSwap {
  readonly gen: number;
  readonly i: number;
}

export function blockSwapCandidates(order: LayoutOrder, ctx: MoveContext): BlockSwap[] {
  const { rootOf } = ctx.structure;
  const pinnedRoots = new Set<NodeId>();
  for (const id of ctx.pinned) {
    const root = rootOf.get(id);
    if (root !== undefined) pinnedRoots.add(root);
  }
  const locked = (block: OrderBlock) =>
    block.ids.some((id) => {
      if (ctx.pinned.has(id)) return true;
      const root = rootOf.get(id);
      return root !== undefined && pinnedRoots.has(root);
    });
  const result: BlockSwap[] = [];
  for (const gen of sortedGenerations(order)) {
    const blocks = blocksOf(order.get(gen)!, ctx);
    for (let i = 0; i + 1 < blocks.length; i++) {
      if (!locked(blocks[i]) && !locked(blocks[i + 1])) result.push({ gen, i });
    }
  }
  return result;
}

export function swapBlocks(order: LayoutOrder, gen: number, i: number, ctx: MoveContext): LayoutOrder {
  const row = order.get(gen);
  if (!row) return order;
  const blocks = [...blocksOf(row, ctx)];
  if (i < 0 || i + 1 >= blocks.length) return order;
  [blocks[i], blocks[i + 1]] = [blocks[i + 1], blocks[i]];
  const next = blocks.flatMap((b) => b.ids);
  return sameList(next, row) ? order : withRow(order, gen, next);
}
