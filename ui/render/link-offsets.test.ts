import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { LinkView, NodeView } from './types.ts';
import { coupleLinePoints, defaultCoupleMark } from './couple-geometry.ts';
import { buildDrawingIndex } from './link-roles.ts';
import { childLink, directLink, partnerLink, person, union } from './drawing-fixtures.ts';
import { deportParallele, filiationStagger, marqueCouple, siblingStagger, withDerivedOffsets } from './link-offsets.ts';
import { skeletonSegments } from './skeleton.ts';

describe('siblingStagger', () => {
  it('keeps the longest sibling line at the union level and raises the nested ones', () => {
    //  A ──────── C      A–C (longest) level 0; A–B and B–C nested inside it, not overlapping each other.
    //  A ─ B   B ─ C
    const nodes = [person('A', 0, 0), person('B', 110, 0), person('C', 220, 0)];
    const links = [
      directLink('AC', 'A', 'C', { structuralType: 'germain' }),
      directLink('AB', 'A', 'B', { structuralType: 'germain' }),
      directLink('BC', 'B', 'C', { structuralType: 'germain' }),
    ];
    expect(Object.fromEntries(siblingStagger(nodes, links))).toEqual({ AB: 16, BC: 16 });
  });

  it('caps a deep nesting at 41 and ignores other rows and non-side handles', () => {
    const nodes = [0, 100, 200, 300, 400].map((x, i) => person(`P${i}`, x, 0));
    nodes.push(person('Q', 0, 230), person('R', 100, 230));
    const links = [
      directLink('a', 'P0', 'P4', { structuralType: 'germain' }),
      directLink('b', 'P0', 'P3', { structuralType: 'germain' }),
      directLink('c', 'P0', 'P2', { structuralType: 'germain' }),
      directLink('d', 'P0', 'P1', { structuralType: 'germain' }),
      directLink('e', 'Q', 'R', { structuralType: 'germain' }),
      directLink('f', 'P0', 'P4', { structuralType: 'germain' }, ['top', 'top']),
    ];
    expect(Object.fromEntries(siblingStagger(nodes, links))).toEqual({ b: 16, c: 32, d: 41 });
  });
});

describe('filiationStagger', () => {
  it('lowers the second of two overlapping children combs of one band by 16', () => {
    // Two couples side by side whose children interleave: the combs overlap.
    const nodes = [
      union('U1', 100, 34),
      union('U2', 300, 34),
      person('c1', 0, 230),
      person('c2', 250, 230),
      person('c3', 150, 230),
      person('c4', 400, 230),
    ];
    const links = [
      childLink('f1', 'U1', 'c1'),
      childLink('f2', 'U1', 'c2'),
      childLink('f3', 'U2', 'c3'),
      childLink('f4', 'U2', 'c4'),
    ];
    const staggers = filiationStagger(nodes, links);
    const lowered = [...staggers.entries()];
    // One comb keeps its bar, the other (both of its links) is 16 lower.
    expect(lowered.map(([, v]) => v)).toEqual([16, 16]);
    const ids = lowered.map(([id]) => id).sort();
    expect([['f1', 'f2'], ['f3', 'f4']]).toContainEqual(ids);
  });

  it('leaves combs of different bands or without overlap alone', () => {
    const nodes = [union('U1', 0, 34), union('U2', 500, 34), person('a', 0, 230), person('b', 500, 230)];
    const links = [childLink('f1', 'U1', 'a'), childLink('f2', 'U2', 'b')];
    expect(filiationStagger(nodes, links).size).toBe(0);
  });

  it('caps the level at 3 (48 lower)', () => {
    // Five combs nested around one trunk area: each overlaps all the others.
    const nodes = [];
    const links = [];
    for (let i = 0; i < 5; i += 1) {
      nodes.push(union(`U${i}`, 500 + i * 10, 34), person(`l${i}`, 400 - i * 50, 230), person(`r${i}`, 700 + i * 50, 230));
      links.push(childLink(`fl${i}`, `U${i}`, `l${i}`), childLink(`fr${i}`, `U${i}`, `r${i}`));
    }
    const values = [...filiationStagger(nodes, links).values()];
    expect(Math.max(...values)).toBe(48);
    expect(values.filter((v) => v === 48)).toHaveLength(4);
  });

  it('swaps the levels when that removes crossings with the other comb', () => {
    // U1 spans wider and sorts first, so it would take the upper bar: its drop at 290 then crosses U2's lower bar
    // [200, 320] and U2's trunk at 200 crosses U1's bar [60, 290]. Giving U2 the upper bar crosses nothing.
    const nodes = [
      union('U1', 48, 34), // trunk 60
      union('U2', 188, 34), // trunk 200
      person('a', -30, 230), // drop 0
      person('b', 260, 230), // drop 290
      person('c', 290, 230), // drop 320
    ];
    const links = [childLink('f1', 'U1', 'a'), childLink('f2', 'U1', 'b'), childLink('f3', 'U2', 'c')];
    expect(Object.fromEntries(filiationStagger(nodes, links))).toEqual({ f1: 16, f2: 16 });
  });
});

describe('marqueCouple', () => {
  it('puts the mark in the middle of the gap between level partners', () => {
    const nodes = [person('H', 0, 0, { gender: 'homme' }), person('F', 200, 0, { gender: 'femme' }), union('U', 118, 34)];
    const links = [partnerLink('l', 'H', 'U', 'union-left'), partnerLink('r', 'F', 'U', 'union-right')];
    expect(marqueCouple(nodes, links).get('U')).toEqual({ x: 130, y: 46 });
  });

  // A consanguineous couple's mark is searched on its single-line geometry (between its two strands) too.
  it.each([false, true])('pushes a mark that would lie inside a symbol out by at least 9.5 from the shrunk box (consanguineous %s)', (consanguineous) => {
    // A third person stands in the gap between the partners, on the couple line.
    const nodes = [
      person('H', 0, 0, { gender: 'homme' }),
      person('X', 100, 0),
      person('F', 200, 0, { gender: 'femme' }),
      union('U', 168, 34),
    ];
    const links = [
      partnerLink('l', 'H', 'U', 'union-left', { consanguineous }),
      partnerLink('r', 'F', 'U', 'union-right', { consanguineous }),
    ];
    // Default x 130 lies in X's shrunk box [105, 155]; the cut-out runs from 95.5 to 164.5. Both ends cost
    // 34.5; the first candidate (on the left partner's line, first in link order) wins.
    expect(marqueCouple(nodes, links).get('U')).toEqual({ x: 95.5, y: 46 });
  });
});

describe('deportParallele', () => {
  it('sets duplicate links 9 apart around the centre line', () => {
    const links = [
      directLink('a', 'P', 'Q', { emotionalType: 'proche' }),
      directLink('b', 'Q', 'P', { emotionalType: 'conflictuelle' }),
      directLink('c', 'P', 'Q', { structuralType: 'germain' }),
      directLink('d', 'P', 'R'),
      childLink('e', 'P', 'Q', {}, true),
    ];
    expect(Object.fromEntries(deportParallele(links))).toEqual({ a: -9, c: 9 });
    // b runs the other way (Q to P): its own normal points the other way, so its offset is written negated.
    expect(Object.fromEntries(deportParallele(links.slice(0, 2)))).toEqual({ a: -4.5, b: -4.5 });
  });
});

describe('derived offsets on the drawing', () => {
  it('draws two direct links between the same persons 9 apart, each 4.5 off the centre line', () => {
    const nodes = [person('P', 0, 0, { gender: 'homme' }), person('Q', 200, 0, { gender: 'homme' })];
    const links = [directLink('a', 'P', 'Q'), directLink('b', 'P', 'Q', { emotionalType: 'distante' })];
    const [a, b] = skeletonSegments(nodes, links);
    expect(a.segments).toEqual([{ x1: 55, y1: 41.5, x2: 205, y2: 41.5 }]);
    expect(b.segments).toEqual([{ x1: 55, y1: 50.5, x2: 205, y2: 50.5 }]);
  });

  it('keeps two links drawn in opposite directions between the same persons 9 apart', () => {
    const nodes = [person('P', 0, 0, { gender: 'homme' }), person('Q', 200, 0, { gender: 'homme' })];
    const links = [directLink('a', 'P', 'Q'), directLink('b', 'Q', 'P', { emotionalType: 'distante' }, ['left', 'right'])];
    const [a, b] = skeletonSegments(nodes, links);
    expect(a.segments).toEqual([{ x1: 55, y1: 41.5, x2: 205, y2: 41.5 }]);
    expect(b.segments).toEqual([{ x1: 205, y1: 50.5, x2: 55, y2: 50.5 }]);
  });

  it('sets a field only when non-zero and returns untouched links as they were', () => {
    const nodes = [person('P', 0, 0), person('Q', 200, 0)];
    const single = directLink('a', 'P', 'Q', { deportParallele: 4.5 });
    const [copy] = withDerivedOffsets(nodes, [single]);
    expect(copy.data).not.toHaveProperty('deportParallele');
    const clean = directLink('b', 'P', 'Q');
    expect(withDerivedOffsets(nodes, [clean])[0]).toBe(clean);
  });
});

describe('children bar levels match the plain definition', () => {
  // The definition, written plainly: levels over every earlier overlapping comb, cost over every pair of one rank,
  // neighbour swaps tried on copies.
  interface PlainComb { id: string; rank: number; trunk: number; drops: number[]; min: number; max: number; linkIds: string[] }
  const overlaps = (a: PlainComb, b: PlainComb) => a.min < b.max && b.min < a.max;
  const inside = (v: number, lo: number, hi: number) => Math.min(lo, hi) < v && v < Math.max(lo, hi);
  const levelsOf = (order: PlainComb[]) => {
    const levels: number[] = [];
    order.forEach((c, i) => {
      const taken = new Set(order.slice(0, i).filter((o) => overlaps(o, c)).map((o) => levels[order.indexOf(o)]));
      let l = 0;
      while (taken.has(l)) l += 1;
      levels.push(Math.min(l, 3));
    });
    return levels;
  };
  const cost = (order: PlainComb[], levels: number[]) => {
    let total = 0;
    for (let i = 0; i < order.length; i += 1)
      for (let j = i + 1; j < order.length; j += 1) {
        if (order[i].rank !== order[j].rank || levels[i] === levels[j]) continue;
        const [up, low] = levels[i] < levels[j] ? [order[i], order[j]] : [order[j], order[i]];
        total += up.drops.filter((d) => low.drops.some((e) => inside(d, low.trunk, e))).length;
        total += low.drops.length * up.drops.filter((e) => inside(low.trunk, up.trunk, e)).length;
      }
    return total;
  };
  function plain(nodes: NodeView[], links: LinkView[]): Record<string, number> {
    const byId = new Map(nodes.map((n) => [n.id, n]));
    const combs = new Map<string, PlainComb>();
    for (const l of links) {
      const u = byId.get(l.source)!;
      const child = byId.get(l.target)!;
      const drop = child.position.x + 30;
      const comb = combs.get(u.id) ?? { id: u.id, rank: child.position.y, trunk: u.position.x + 12, drops: [], min: u.position.x + 12, max: u.position.x + 12, linkIds: [] };
      comb.drops.push(drop);
      comb.linkIds.push(l.id);
      comb.min = Math.min(comb.min, drop);
      comb.max = Math.max(comb.max, drop);
      combs.set(u.id, comb);
    }
    let order = [...combs.values()].sort((a, b) => b.max - b.min - (a.max - a.min) || a.min - b.min || (a.id < b.id ? -1 : 1));
    let best = cost(order, levelsOf(order));
    for (let sweep = 0; sweep < 3 && best > 0; sweep += 1) {
      let kept = false;
      for (let i = 0; i + 1 < order.length; i += 1) {
        const candidate = [...order];
        [candidate[i], candidate[i + 1]] = [candidate[i + 1], candidate[i]];
        const c = cost(candidate, levelsOf(candidate));
        if (c < best) [order, best, kept] = [candidate, c, true];
      }
      if (!kept) break;
    }
    const result: Record<string, number> = {};
    levelsOf(order).forEach((level, i) => {
      if (level > 0) for (const id of order[i].linkIds) result[id] = 16 * level;
    });
    return result;
  }

  it('on random combs of one band', () => {
    const family = fc.array(
      fc.record({ x: fc.integer({ min: 0, max: 40 }), children: fc.array(fc.record({ x: fc.integer({ min: -2, max: 45 }), row: fc.integer({ min: 1, max: 2 }) }), { minLength: 1, maxLength: 4 }) }),
      { minLength: 1, maxLength: 9 },
    );
    fc.assert(
      fc.property(family, (unions) => {
        const nodes: NodeView[] = [];
        const links: LinkView[] = [];
        unions.forEach((u, i) => {
          nodes.push(union(`U${i}`, u.x * 20, 34));
          u.children.forEach((c, k) => {
            nodes.push(person(`c${i}-${k}`, c.x * 20, c.row * 230));
            links.push(childLink(`f${i}-${k}`, `U${i}`, `c${i}-${k}`));
          });
        });
        // Rank is the first child's row; give every child of a union that row, as the layout does.
        const fixed = nodes.map((n) => {
          const owner = /^c(\d+)-/.exec(n.id);
          return owner ? { ...n, position: { x: n.position.x, y: unions[Number(owner[1])].children[0].row * 230 } } : n;
        });
        expect(Object.fromEntries(filiationStagger(fixed, links))).toEqual(plain(fixed, links));
      }),
      { numRuns: 300 },
    );
  });
});

describe('couple marks match the plain definition', () => {
  it('on random couples among random persons', () => {
    const spot = fc.record({ x: fc.integer({ min: 0, max: 60 }), y: fc.integer({ min: -6, max: 6 }) });
    fc.assert(
      fc.property(fc.array(spot, { minLength: 2, maxLength: 10 }), fc.integer({ min: 0, max: 60 }), fc.integer({ min: -20, max: 20 }), (spots, ux, uy) => {
        const nodes: NodeView[] = spots.map((s, i) => person(`p${i}`, s.x * 10, s.y * 10));
        nodes.push(union('U', ux * 10, 34 + uy));
        const links = [partnerLink('l', 'p0', 'U', 'union-left'), partnerLink('r', 'p1', 'U', 'union-right')];
        const mark = marqueCouple(nodes, links).get('U')!;
        // Plain reading: every horizontal piece of both couple lines, every shrunk box, cheapest first.
        const index = buildDrawingIndex(nodes, links);
        const fallback = defaultCoupleMark('U', index)!;
        let best: { x: number; y: number; cost: number } | null = null;
        for (const link of links) {
          const [line] = coupleLinePoints(index.nodes.get(link.source)!, index.nodes.get('U')!, false);
          for (let k = 0; k + 1 < line.points.length; k += 1) {
            const [a, b] = [line.points[k], line.points[k + 1]];
            if (a.y !== b.y) continue;
            let pieces = [[Math.min(a.x, b.x), Math.max(a.x, b.x)]];
            for (const n of nodes.filter((m) => m.type === 'genogram')) {
              const [top, bottom] = [n.position.y + 5, n.position.y + 55];
              if (!(top < a.y && a.y < bottom)) continue;
              const [lo, hi] = [n.position.x + 5 - 9.5, n.position.x + 55 + 9.5];
              pieces = pieces.flatMap(([p, q]) => {
                if (!(p < hi && lo < q)) return [[p, q]];
                return [...(p < lo ? [[p, lo]] : []), ...(hi < q ? [[hi, q]] : [])];
              });
            }
            for (const [p, q] of pieces) {
              if (q - p < 1) continue;
              const x = Math.min(Math.max(fallback.x, p), q);
              const c = Math.abs(x - fallback.x) + 1.5 * Math.abs(a.y - fallback.y);
              if (best === null || c < best.cost) best = { x, y: a.y, cost: c };
            }
          }
        }
        expect(mark).toEqual(best ? { x: best.x, y: best.y } : fallback);
      }),
      { numRuns: 300 },
    );
  });
});
