/**
 * Golden cases of the automatic layout: documents laid out once as they come and once again from their first
 * result with a few persons moved and a remembered order, so that the positions before the layout and the
 * remembered order weigh in. Each outcome is reduced to one canonical text (positions, order, score) and a short
 * digest of it, so a change of any coordinate shows.
 */
import type { LayoutLink, LayoutNode } from '../ui/layout/graph.ts';
import { type LayoutResult, layoutGenogram } from '../ui/layout/layout-genogram.ts';
import { syntheticFamily } from './synthetic-family.ts';

export interface GoldenInput {
  readonly nodes: readonly LayoutNode[];
  readonly links: readonly LayoutLink[];
}

/** Positions, order (generations ascending) and score in one text. */
export function canonicalLayout(result: LayoutResult): string {
  const places = result.places.map((n) => `${n.id}@${n.position.x},${n.position.y}`).join(';');
  const ordre = Object.keys(result.ordre)
    .sort((a, b) => Number(a) - Number(b))
    .map((g) => `${g}:${result.ordre[g].join(',')}`)
    .join('|');
  const s = result.score;
  const score = s ? `${s.fil},${s.conj},${s.enj},${s.fra},${s.etr},${s.larg},${s.inv}` : '-';
  return `${places}\n${ordre}\n${score}`;
}

/** 64-bit FNV-1a of the text, as 16 hex digits. */
export function digest(text: string): string {
  let h = 0xcbf29ce484222325n;
  const prime = 0x100000001b3n;
  const mask = 0xffffffffffffffffn;
  for (let i = 0; i < text.length; i++) {
    h ^= BigInt(text.charCodeAt(i));
    h = (h * prime) & mask;
  }
  return h.toString(16).padStart(16, '0');
}

/**
 * The document laid out again: its nodes at the first result's places with, in every row, the x of the second and
 * third unpinned persons exchanged (and of the sixth and seventh), and as remembered order the first result's order
 * with the first two ids of each row exchanged.
 */
export function relayoutInput(first: LayoutResult): { nodes: LayoutNode[]; remembered: Record<string, string[]> } {
  const rows = new Map<number, number[]>();
  first.places.forEach((n, i) => {
    if (n.type !== 'genogram' || n.data?.metadata?.pinned === true) return;
    const row = rows.get(n.position.y);
    if (row) row.push(i);
    else rows.set(n.position.y, [i]);
  });
  const nodes = [...first.places];
  for (const row of rows.values()) {
    for (const [a, b] of [[1, 2], [5, 6]]) {
      if (b >= row.length) continue;
      const na = nodes[row[a]];
      const nb = nodes[row[b]];
      nodes[row[a]] = { ...na, position: { x: nb.position.x, y: na.position.y } };
      nodes[row[b]] = { ...nb, position: { x: na.position.x, y: nb.position.y } };
    }
  }
  const remembered: Record<string, string[]> = {};
  for (const [g, ids] of Object.entries(first.ordre)) {
    remembered[g] = ids.length < 2 ? [...ids] : [ids[1], ids[0], ...ids.slice(2)];
  }
  return { nodes, remembered };
}

/** Both runs of one document: as it comes, then relaid out. */
export function goldenRuns(input: GoldenInput): [LayoutResult, LayoutResult] {
  const first = layoutGenogram(input.nodes, input.links);
  const again = relayoutInput(first);
  const second = layoutGenogram(again.nodes, input.links, again.remembered);
  return [first, second];
}

export function syntheticInput(persons: number, seed: number): GoldenInput {
  const family = syntheticFamily(persons, seed);
  return { nodes: family.nodes as LayoutNode[], links: family.edges as LayoutLink[] };
}
