// The area a household's frame encloses when the box around its members would also hold someone who does not live
// there. A frame reads as "these persons live under one roof": a brother who left home, a partner living elsewhere
// or a cousin standing between two members inside it would read as living there too. The frame then follows the
// members only: a box around each run of members of one row that nobody else interrupts, joined to the runs of the
// next row standing over, under or nearly under it by a band across the space between the rows (where no symbol
// stands). Runs that no such band joins are framed apart, each piece with the household's title: a corridor winding
// across the drawing to reach them would frame the persons it passes around, and read worse than the title repeated.
import type { FrameArea, Position } from './types.ts';

interface Edges {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Persons whose tops differ by less than this stand in one row. */
const SAME_ROW = 40;
/** Space kept between an area's edge and the box of someone it leaves out. */
const CLEARANCE = 4;
/** A band between two rows is at least this wide, besides its rounded corners. */
const BAND_WIDTH = 40;
/** Runs of consecutive rows are joined when a band needs to reach this far at most beyond their common span. */
const NEAR_RUNS = 240;
/** Corners of the outline are rounded by this much at most. */
const CORNER = 14;

function overlaps(a: Edges, b: Edges): boolean {
  return Math.min(a.right, b.right) - Math.max(a.left, b.left) > 1 && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 1;
}

function edgesOf(box: FrameArea): Edges {
  return { left: box.x, top: box.y, right: box.x + box.width, bottom: box.y + box.height };
}

function boxOf(e: Edges): FrameArea {
  return { x: e.left, y: e.top, width: e.right - e.left, height: e.bottom - e.top };
}

/** Whether someone else's box lies inside a frame. */
export function frameHolds(frame: FrameArea, others: readonly FrameArea[]): boolean {
  const edges = edgesOf(frame);
  return others.some((o) => overlaps(edgesOf(o), edges));
}

/**
 * The areas of a frame around the members' boxes that leaves out every other box: runs of members and bands between
 * rows. Boxes are the persons' boxes as drawn; `margin` is the frame's distance from them.
 */
export function householdAreas(members: readonly FrameArea[], others: readonly FrameArea[], margin: number): FrameArea[] {
  const obstacles = others.map(edgesOf);
  const clear = (e: Edges) => !obstacles.some((o) => overlaps(o, e));
  // Rows of members, top to bottom, each left to right.
  const sorted = [...members].sort((a, b) => a.y - b.y || a.x - b.x);
  const rows: FrameArea[][] = [];
  for (const m of sorted) {
    const row = rows[rows.length - 1];
    if (row && m.y - row[0].y < SAME_ROW) row.push(m);
    else rows.push([m]);
  }
  // Runs: members of a row with nobody else's box between them.
  const runs: { row: number; edges: Edges }[] = [];
  rows.forEach((row, r) => {
    row.sort((a, b) => a.x - b.x);
    const top = row[0].y;
    const inRow = obstacles.filter((o) => o.top < top + SAME_ROW && o.top > top - SAME_ROW);
    let run: FrameArea[] = [];
    const close = () => {
      if (run.length === 0) return;
      const e: Edges = {
        left: Math.min(...run.map((m) => m.x)) - margin,
        top: Math.min(...run.map((m) => m.y)) - margin,
        right: Math.max(...run.map((m) => m.x + m.width)) + margin,
        bottom: Math.max(...run.map((m) => m.y + m.height)) + margin,
      };
      const first = run[0].x + run[0].width / 2;
      const last = run[run.length - 1].x + run[run.length - 1].width / 2;
      for (const o of inRow) {
        if (o.right <= e.left || o.left >= e.right) continue;
        const centre = (o.left + o.right) / 2;
        if (centre < first) e.left = Math.max(e.left, o.right + CLEARANCE);
        else if (centre > last) e.right = Math.min(e.right, o.left - CLEARANCE);
      }
      runs.push({ row: r, edges: e });
      run = [];
    };
    for (const m of row) {
      const previous = run[run.length - 1];
      if (previous) {
        const from = previous.x + previous.width / 2;
        const to = m.x + m.width / 2;
        if (inRow.some((o) => (o.left + o.right) / 2 > from && (o.left + o.right) / 2 < to)) close();
      }
      run.push(m);
    }
    close();
  });

  const areas: Edges[] = runs.map((r) => r.edges);
  const group = runs.map((_, k) => k);
  const find = (k: number): number => (group[k] === k ? k : (group[k] = find(group[k])));
  const join = (a: number, b: number, band: Edges | null): void => {
    if (find(a) === find(b) || (band && !clear(band))) return;
    group[find(a)] = find(b);
    if (band) areas.push(band);
  };
  const between = (upper: Edges, lower: Edges): { top: number; bottom: number } => ({
    top: Math.min(upper.bottom, lower.top),
    bottom: Math.max(upper.bottom, lower.top),
  });
  // Runs of consecutive rows standing over each other: a band as wide as their common span. Then runs standing
  // nearly over each other: a short band reaching from one to the other across the space between the rows.
  const pairs: { a: number; b: number; reach: number }[] = [];
  for (let a = 0; a < runs.length; a++) {
    for (let b = a + 1; b < runs.length; b++) {
      if (runs[b].row !== runs[a].row + 1) continue;
      const left = Math.max(runs[a].edges.left, runs[b].edges.left);
      const right = Math.min(runs[a].edges.right, runs[b].edges.right);
      pairs.push({ a, b, reach: left - right + 2 * CORNER + BAND_WIDTH });
    }
  }
  pairs.sort((p, q) => p.reach - q.reach || p.a - q.a || p.b - q.b);
  for (const { a, b, reach } of pairs) {
    if (reach > NEAR_RUNS) break;
    const upper = runs[a].edges;
    const lower = runs[b].edges;
    const left = Math.max(upper.left, lower.left);
    const right = Math.min(upper.right, lower.right);
    const { top, bottom } = between(upper, lower);
    const band =
      reach <= 0
        ? { left: left + CORNER, top, right: right - CORNER, bottom }
        : { left: Math.min(left, right) - CORNER - BAND_WIDTH / 2, top, right: Math.max(left, right) + CORNER + BAND_WIDTH / 2, bottom };
    join(a, b, bottom > top ? band : null);
  }
  return areas.map(boxOf);
}

/** The outline of the union of the areas: one closed loop per piece and per hole, corners in drawing order. */
export function areaOutlines(areas: readonly FrameArea[]): Position[][] {
  const xs = [...new Set(areas.flatMap((a) => [a.x, a.x + a.width]))].sort((p, q) => p - q);
  const ys = [...new Set(areas.flatMap((a) => [a.y, a.y + a.height]))].sort((p, q) => p - q);
  const nx = xs.length - 1;
  const ny = ys.length - 1;
  const covered = (i: number, j: number): boolean => {
    if (i < 0 || j < 0 || i >= nx || j >= ny) return false;
    const cx = (xs[i] + xs[i + 1]) / 2;
    const cy = (ys[j] + ys[j + 1]) / 2;
    return areas.some((a) => cx > a.x && cx < a.x + a.width && cy > a.y && cy < a.y + a.height);
  };
  const cells: boolean[][] = [];
  for (let i = 0; i < nx; i++) {
    cells.push([]);
    for (let j = 0; j < ny; j++) cells[i].push(covered(i, j));
  }
  const at = (i: number, j: number) => i >= 0 && j >= 0 && i < nx && j < ny && cells[i][j];
  // Boundary edges between grid corners, turning clockwise around the covered cells (y grows downward).
  const next = new Map<string, [number, number][]>();
  const add = (from: [number, number], to: [number, number]) => {
    const key = `${from[0]},${from[1]}`;
    const list = next.get(key) ?? [];
    list.push(to);
    next.set(key, list);
  };
  for (let i = 0; i < nx; i++) {
    for (let j = 0; j < ny; j++) {
      if (!cells[i][j]) continue;
      if (!at(i, j - 1)) add([i, j], [i + 1, j]);
      if (!at(i + 1, j)) add([i + 1, j], [i + 1, j + 1]);
      if (!at(i, j + 1)) add([i + 1, j + 1], [i, j + 1]);
      if (!at(i - 1, j)) add([i, j + 1], [i, j]);
    }
  }
  const loops: Position[][] = [];
  const starts = [...next.keys()].sort();
  for (const start of starts) {
    while ((next.get(start)?.length ?? 0) > 0) {
      const corners: [number, number][] = [];
      let here = start.split(',').map(Number) as [number, number];
      let direction: [number, number] | null = null;
      for (;;) {
        const key = `${here[0]},${here[1]}`;
        const options = next.get(key);
        if (!options || options.length === 0) break;
        // Where two pieces touch at a corner, keep turning the same way so that each piece closes on itself.
        let pick = 0;
        if (options.length > 1 && direction) {
          // The interior lies right of the walk: turning right keeps to this piece.
          const k = options.findIndex((o) => Math.sign(o[0] - here[0]) === -direction![1] && Math.sign(o[1] - here[1]) === direction![0]);
          if (k >= 0) pick = k;
        }
        const to = options.splice(pick, 1)[0];
        const step: [number, number] = [Math.sign(to[0] - here[0]), Math.sign(to[1] - here[1])];
        if (!direction || step[0] !== direction[0] || step[1] !== direction[1]) corners.push(here);
        direction = step;
        here = to;
        if (`${here[0]},${here[1]}` === start) break;
      }
      if (corners.length >= 4) loops.push(corners.map(([i, j]) => ({ x: xs[i], y: ys[j] })));
    }
  }
  return loops;
}

/** An SVG path of the outlines, corners rounded. */
export function outlinePath(loops: readonly (readonly Position[])[], dx = 0, dy = 0): string {
  const f = (n: number) => String(Math.round(n * 100) / 100);
  return loops
    .map((loop) => {
      const n = loop.length;
      const parts: string[] = [];
      for (let k = 0; k < n; k++) {
        const p = loop[k];
        const before = loop[(k + n - 1) % n];
        const after = loop[(k + 1) % n];
        const r = Math.min(CORNER, Math.hypot(p.x - before.x, p.y - before.y) / 2, Math.hypot(after.x - p.x, after.y - p.y) / 2);
        const towards = (q: Position) => {
          const length = Math.hypot(q.x - p.x, q.y - p.y) || 1;
          return { x: p.x + ((q.x - p.x) / length) * r + dx, y: p.y + ((q.y - p.y) / length) * r + dy };
        };
        const a = towards(before);
        const b = towards(after);
        parts.push(`${k === 0 ? 'M' : 'L'}${f(a.x)} ${f(a.y)}Q${f(p.x + dx)} ${f(p.y + dy)} ${f(b.x)} ${f(b.y)}`);
      }
      return `${parts.join('')}Z`;
    })
    .join('');
}
