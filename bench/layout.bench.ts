/**
 * The automatic layout against Graphviz `dot` on the same synthetic families: persons and union points as nodes,
 * partner and filiation links as edges. Both drawings are measured with one crossing counter (the layout's own,
 * on the skeleton geometry) and by their width.
 */
import { spawnSync } from 'node:child_process';
import { structuralCrossings } from '../ui/layout/crossings/crossings.ts';
import type { LayoutLink, LayoutNode } from '../ui/layout/graph.ts';
import { isFiliationLink, isPartnerLink } from '../ui/layout/graph.ts';
import { layoutGenogram } from '../ui/layout/layout-genogram.ts';
import { type LayoutFaults, countLayoutFaults, totalFaults } from '../ui/layout/search/faults.ts';
import { buildExampleFamily } from '../ui/analysis/example-family.ts';
import { CLINICAL_FIXTURES } from '../ui/layout/clinical-fixtures.ts';
import { sampleFamily } from '../ui/render/sample-family.ts';
import { type SyntheticFamily, syntheticFamily } from './synthetic-family.ts';

export const LAYOUT_SIZES = [50, 100, 200, 1000, 2000] as const;
const SEED = 1;
const POINTS_PER_INCH = 72;
const PERSON_BOX = 60;
const UNION_BOX = 24;
/** Warm-up: at most this many runs, for at most this long. */
const WARM_UP_RUNS = 50;
const WARM_UP_MS = 1500;

export interface LayoutBenchLine {
  readonly persons: number;
  readonly nodes: number;
  readonly links: number;
  readonly layoutMs: number;
  /** The first run on the family, before the runs that warm the code up. */
  readonly firstMs: number;
  readonly dotMs: number | null;
  readonly layoutCrossings: number;
  readonly dotCrossings: number | null;
  readonly layoutWidth: number;
  readonly dotWidth: number | null;
  readonly layoutFaults: LayoutFaults;
  readonly dotFaults: LayoutFaults | null;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

function timeRuns(runs: number, warmUp: number, run: () => void): number {
  for (let i = 0; i < warmUp; i++) run();
  return timeWarmRuns(runs, () => undefined, run);
}

/** The median time of `run`, each run given a new input from `prepare`, which is not timed. */
function timeWarmRuns<T>(runs: number, prepare: () => T, run: (input: T) => void): number {
  const times: number[] = [];
  for (let i = 0; i < runs; i++) {
    const input = prepare();
    const start = performance.now();
    run(input);
    times.push(performance.now() - start);
  }
  return median(times);
}

/**
 * The family as an edit hands it to the layout: the same records in new lists. The layout keeps what it works out
 * once per document against these lists, which no real edit reuses, so each run gets lists of its own.
 */
function asEdited(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): { nodes: LayoutNode[]; links: LayoutLink[] } {
  return { nodes: [...nodes], links: [...links] };
}

function width(nodes: readonly LayoutNode[]): number {
  let lo = Infinity;
  let hi = -Infinity;
  for (const n of nodes) {
    lo = Math.min(lo, n.position.x);
    hi = Math.max(hi, n.position.x + (n.type === 'union' ? UNION_BOX : PERSON_BOX));
  }
  return nodes.length === 0 ? 0 : Math.round(hi - lo);
}

function crossings(nodes: readonly LayoutNode[], links: readonly LayoutLink[]): number {
  const { fil, conj } = structuralCrossings(nodes, links);
  return fil + conj;
}

/** The family in dot's language: one node per person and union, partner and filiation links as edges. */
function dotSource(family: SyntheticFamily): { source: string; names: Map<string, string> } {
  const names = new Map<string, string>();
  family.nodes.forEach((n, i) => names.set(n.id, `n${i}`));
  const lines = ['digraph G {'];
  const personSize = (PERSON_BOX / POINTS_PER_INCH).toFixed(3);
  const unionSize = (UNION_BOX / POINTS_PER_INCH).toFixed(3);
  for (const n of family.nodes) {
    const shape = n.type === 'union' ? `shape=point width=${unionSize}` : `shape=box fixedsize=true width=${personSize} height=${personSize}`;
    lines.push(`${names.get(n.id)} [${shape} label=""];`);
  }
  for (const l of family.edges as LayoutLink[]) {
    if (!isPartnerLink(l) && !isFiliationLink(l)) continue;
    const from = names.get(l.source);
    const to = names.get(l.target);
    if (from && to) lines.push(`${from} -> ${to};`);
  }
  lines.push('}');
  return { source: lines.join('\n'), names };
}

/** Runs dot once; null when dot is missing or fails. */
function runDot(source: string): string | null {
  const result = spawnSync('dot', ['-Tplain'], { input: source, encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
  return result.status === 0 ? result.stdout : null;
}

/** Our nodes placed where dot put them (points as canvas units, y downward, boxes by their top-left corner). */
function nodesAtDotPlaces(family: SyntheticFamily, names: Map<string, string>, plain: string): LayoutNode[] {
  const centres = new Map<string, { x: number; y: number }>();
  let height = 0;
  for (const line of plain.split('\n')) {
    const parts = line.split(' ');
    if (parts[0] === 'graph') height = Number(parts[3]) * POINTS_PER_INCH;
    if (parts[0] === 'node') centres.set(parts[1], { x: Number(parts[2]) * POINTS_PER_INCH, y: Number(parts[3]) * POINTS_PER_INCH });
  }
  return (family.nodes as LayoutNode[]).map((n) => {
    const c = centres.get(names.get(n.id)!) ?? { x: 0, y: 0 };
    const half = (n.type === 'union' ? UNION_BOX : PERSON_BOX) / 2;
    return { ...n, position: { x: c.x - half, y: height - c.y - half } };
  });
}

export function benchLayoutSize(persons: number): LayoutBenchLine {
  const family = syntheticFamily(persons, SEED);
  const nodes = family.nodes as LayoutNode[];
  const links = family.edges as LayoutLink[];
  const large = persons >= 1000;

  // The first run on this family, then runs until the code is warm: the interface lays out in a worker that
  // lives as long as the window, so the warm figure is what an edit meets; the first one is shown beside it.
  const firstStart = performance.now();
  let result = layoutGenogram(nodes, links);
  const firstMs = performance.now() - firstStart;
  for (let i = 0; i < WARM_UP_RUNS && performance.now() - firstStart < WARM_UP_MS; i++) {
    const edited = asEdited(nodes, links);
    result = layoutGenogram(edited.nodes, edited.links);
  }
  const layoutMs = timeWarmRuns(
    large ? 9 : 25,
    () => asEdited(nodes, links),
    (edited) => {
      result = layoutGenogram(edited.nodes, edited.links);
    },
  );

  const { source, names } = dotSource(family);
  let plain: string | null = null;
  const dotMs = runDot(source) === null ? null : timeRuns(large ? 3 : 5, 1, () => {
    plain = runDot(source);
  });
  const dotNodes = plain === null ? null : nodesAtDotPlaces(family, names, plain);

  return {
    persons: nodes.filter((n) => n.type === 'genogram').length,
    nodes: nodes.length,
    links: links.length,
    layoutMs,
    firstMs,
    dotMs,
    layoutCrossings: crossings(result.places, links),
    dotCrossings: dotNodes === null ? null : crossings(dotNodes, links),
    layoutWidth: width(result.places),
    dotWidth: dotNodes === null ? null : width(dotNodes),
    layoutFaults: countLayoutFaults(result.places, links),
    dotFaults: dotNodes === null ? null : countLayoutFaults(dotNodes, links),
  };
}

export function formatLayoutLine(line: LayoutBenchLine): string {
  const ms = (v: number) => `${v.toFixed(1)} ms`;
  const dot = line.dotMs === null ? 'dot unavailable' : `dot ${ms(line.dotMs)}, ${(line.dotMs / line.layoutMs).toFixed(1)}× faster`;
  return (
    `layout ${String(line.persons).padStart(4)} persons (${line.nodes} nodes, ${line.links} links): ` +
    `median ${ms(line.layoutMs)} (first run ${ms(line.firstMs)}) | ${dot} | crossings ${line.layoutCrossings} vs dot ${line.dotCrossings ?? '–'}` +
    ` | width ${line.layoutWidth} vs dot ${line.dotWidth ?? '–'} | faults ${faultText(line.layoutFaults)}` +
    ` vs dot ${line.dotFaults ? faultText(line.dotFaults) : '–'}`
  );
}

/** The total of misleading readings, with its non-zero kinds. */
export function faultText(faults: LayoutFaults): string {
  const kinds = Object.entries(faults).filter(([, n]) => n > 0).map(([kind, n]) => `${kind} ${n}`);
  return kinds.length === 0 ? '0' : `${totalFaults(faults)} (${kinds.join(', ')})`;
}

export function runLayoutBench(print: (line: string) => void = console.log): LayoutBenchLine[] {
  const lines: LayoutBenchLine[] = [];
  for (const size of LAYOUT_SIZES) {
    const line = benchLayoutSize(size);
    lines.push(line);
    print(formatLayoutLine(line));
  }
  // The families a clinician meets first (the example dossier, the sample of the legend) and the hand-drawn clinical
  // fixtures: each must draw without a misleading reading.
  const families: [string, { nodes: readonly LayoutNode[]; links: readonly LayoutLink[] }][] = [
    ['example family', (() => { const d = buildExampleFamily(); return { nodes: d.nodes, links: d.edges }; })()],
    ['sample family', (() => { const d = sampleFamily(); return { nodes: d.nodes as unknown as LayoutNode[], links: d.links as unknown as LayoutLink[] }; })()],
    ...CLINICAL_FIXTURES.map((f): [string, { nodes: readonly LayoutNode[]; links: readonly LayoutLink[] }] => {
      const d = f.build();
      return [f.name, { nodes: d.nodes, links: d.edges }];
    }),
  ];
  for (const [name, family] of families) {
    const result = layoutGenogram(family.nodes, family.links);
    print(`layout readings, ${name}: crossings ${crossings(result.places, family.links)} | faults ${faultText(countLayoutFaults(result.places, family.links))} (target 0)`);
  }
  const crossingTarget = (l: LayoutBenchLine) =>
    l.dotCrossings === null ? 'n/a' : l.persons <= 210 ? (l.layoutCrossings < l.dotCrossings ? 'met' : 'missed') : l.layoutCrossings <= 2 * l.dotCrossings ? 'met' : 'missed';
  print(
    `layout crossings: ${lines.map((l) => `${l.persons}: ${l.layoutCrossings} vs dot ${l.dotCrossings ?? '–'} (${crossingTarget(l)})`).join('; ')}` +
      ' (targets: fewer than dot up to 201 persons, within 2× of dot beyond)',
  );
  const at = (n: number) => lines.find((l) => l.persons >= n * 0.95 && l.persons <= n * 1.05);
  const small = at(100);
  const big = at(2000);
  const ratio = big && big.dotMs !== null ? big.dotMs / big.layoutMs : null;
  print(
    `layout summary: 100 persons ${small ? small.layoutMs.toFixed(1) : '?'} ms (target < 16: ${small && small.layoutMs < 16 ? 'met' : 'missed'}); ` +
      `2000 persons ${big ? big.layoutMs.toFixed(1) : '?'} ms (target < 300: ${big && big.layoutMs < 300 ? 'met' : 'missed'}); ` +
      `vs dot ${ratio === null ? 'n/a' : `${ratio.toFixed(1)}×`} (target ≥ 10×: ${ratio !== null && ratio >= 10 ? 'met' : 'missed'})`,
  );
  return lines;
}
