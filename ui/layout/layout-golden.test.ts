import { describe, expect, it } from 'vitest';
import { canonicalLayout, digest, goldenRuns, syntheticInput } from '../../bench/layout-golden-cases.ts';
import { fixtures } from '../model/fixtures.ts';
import type { LayoutLink, LayoutNode } from './graph.ts';

// Recorded outcomes of the layout. Any change to how the layout computes must leave them as they are; a change
// meant to alter results updates them in a commit of its own that says why.

describe('layout outcomes stay as recorded', () => {
  it.each([
    [50, 1, 'be6e68cf034af856', 'baaa3c625626d2dc'],
    [50, 2, '0396febfd9ae64c8', 'e5b941d1532b2ed4'],
    [50, 3, 'c202321ba40a97fa', '75c4d3c338545b8b'],
    [100, 1, 'ac552104ffd45343', 'b9eb6b012e982fe5'],
    [100, 2, 'cbcf65ef12b368f9', '0bf4ad51ee31d0f3'],
    [100, 3, 'b8d82ce504cd5928', 'afb4b338a53539c4'],
    [200, 1, 'b1b54a3f4189a8c0', '687b23e2f3f9c209'],
    [200, 2, '2353f8d6c10b4302', '5d8ca9a8719f8e56'],
    [200, 3, '2a220e91758fb15d', '5b645ca99bec8f14'],
  ])('synthetic family of %i persons, seed %i', (persons, seed, first, again) => {
    const [a, b] = goldenRuns(syntheticInput(persons, seed));
    expect([digest(canonicalLayout(a)), digest(canonicalLayout(b))]).toEqual([first, again]);
  });

  it.each([
    ['singlePerson', '7dd8ef80624e3e85', '7dd8ef80624e3e85'],
    ['coupleWithChildren', 'd348a8650b2959fb', '43a247476f16ea28'],
    ['remarriageWithHalfSiblings', 'a2c79890bfff4df8', '5d1a0e16974d81a1'],
    ['twins', 'd348a8650b2959fb', '43a247476f16ea28'],
    ['cousinsMarried', '3866a7c4103a5daa', 'e621dcbbf4cab3ed'],
    ['pinnedPerson', '669580903d0fedcc', 'faea769e16aa1269'],
    ['singleParent', '52478cc82fe66ad8', '52478cc82fe66ad8'],
  ] as const)('fixture %s', (name, first, again) => {
    const doc = fixtures[name];
    const [a, b] = goldenRuns({ nodes: doc.nodes as readonly LayoutNode[], links: doc.edges as readonly LayoutLink[] });
    expect([digest(canonicalLayout(a)), digest(canonicalLayout(b))]).toEqual([first, again]);
  });

  it('lays out the couple with children in full, as it came and relaid out', () => {
    const doc = fixtures.coupleWithChildren;
    const [a, b] = goldenRuns({ nodes: doc.nodes as readonly LayoutNode[], links: doc.edges as readonly LayoutLink[] });
    expect(canonicalLayout(a)).toBe(
      'patient@0,0;union-3@87,-196;node-2@0,-230;node-6@138,-230;node-8@130,0\n' +
        '-1:node-2,union-3,node-6|0:patient,node-8\n0,0,0,0,0.18181818181818182,1.2545454545454546,0',
    );
    expect(canonicalLayout(b)).toBe(
      // Relaid out, the parents stand over their two children: narrower, so better under the score.
      'patient@0,0;union-3@-47,-196;node-2@-130,-230;node-6@0,-230;node-8@-130,0\n' +
        '-1:union-3,node-2,node-6|0:node-8,patient\n0,0,0,0,0.18181818181818182,1.1818181818181819,0',
    );
  });

  it('tells apart outcomes that differ by one unit', () => {
    const doc = fixtures.coupleWithChildren;
    const [a] = goldenRuns({ nodes: doc.nodes as readonly LayoutNode[], links: doc.edges as readonly LayoutLink[] });
    const moved = { ...a, places: a.places.map((n, i) => (i === 1 ? { ...n, position: { x: n.position.x + 1, y: n.position.y } } : n)) };
    expect(digest(canonicalLayout(moved))).not.toBe(digest(canonicalLayout(a)));
  });
});
