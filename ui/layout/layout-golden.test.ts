import { describe, expect, it } from 'vitest';
import { canonicalLayout, digest, goldenRuns, syntheticInput } from '../../bench/layout-golden-cases.ts';
import { fixtures } from '../model/fixtures.ts';
import type { LayoutLink, LayoutNode } from './graph.ts';

// Recorded outcomes of the layout. Any change to how the layout computes must leave them as they are; a change
// meant to alter results updates them in a commit of its own that says why.

describe('layout outcomes stay as recorded', () => {
  it.each([
    [50, 1, 'b32cbb153457126f', '2ec57e1d066ea8ee'],
    [50, 2, 'af26899490c87432', '6f960150dfbd1c99'],
    [50, 3, 'f4966a39e402db85', '8595ef5667eb8665'],
    [100, 1, '88e40f0c461bd63d', 'e272821aa40b81a9'],
    [100, 2, '6835e13385d0cdbf', '9af0ebdd4e7e3766'],
    [100, 3, '2b7019e93bfd575d', '41e594943a1b7f4c'],
    [200, 1, 'e1d5d942bdcd7df5', 'b9cd683f33675673'],
    [200, 2, '7ca6fd9c5f4dae80', '66f180e0813adbfa'],
    [200, 3, '9185c56473cd5117', '2ff53a6037e3f507'],
  ])('synthetic family of %i persons, seed %i', (persons, seed, first, again) => {
    const [a, b] = goldenRuns(syntheticInput(persons, seed));
    expect([digest(canonicalLayout(a)), digest(canonicalLayout(b))]).toEqual([first, again]);
  });

  it.each([
    ['singlePerson', '7dd8ef80624e3e85', '7dd8ef80624e3e85'],
    ['coupleWithChildren', 'd348a8650b2959fb', 'adc086a62750f0e1'],
    ['remarriageWithHalfSiblings', 'a2c79890bfff4df8', 'a2c79b90bfff5311'],
    ['twins', 'd348a8650b2959fb', 'adc086a62750f0e1'],
    ['cousinsMarried', '3866a7c4103a5daa', '3866a6c4103a5bf7'],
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
      'patient@0,0;union-3@13,-196;node-2@-70,-230;node-6@60,-230;node-8@-130,0\n' +
        '-1:union-3,node-2,node-6|0:node-8,patient\n0,0,0,0,0.18181818181818182,1.7272727272727273,0',
    );
  });

  it('tells apart outcomes that differ by one unit', () => {
    const doc = fixtures.coupleWithChildren;
    const [a] = goldenRuns({ nodes: doc.nodes as readonly LayoutNode[], links: doc.edges as readonly LayoutLink[] });
    const moved = { ...a, places: a.places.map((n, i) => (i === 1 ? { ...n, position: { x: n.position.x + 1, y: n.position.y } } : n)) };
    expect(digest(canonicalLayout(moved))).not.toBe(digest(canonicalLayout(a)));
  });
});
