import { describe, expect, it } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { flattenLayers } from '../../analysis/index.ts';
import { applyLayoutResult, layoutGenogram } from '../../layout/index.ts';
import { cousinsMarried, coupleWithChildren, remarriageWithHalfSiblings } from '../../model/fixtures.ts';
import type { GenogramDocument, PersonNode } from '../../model/index.ts';
import type { DisplayedHousehold, DisplayedPerson } from './contracts.ts';
import { createDisplayDeriver, type DisplayInputs } from './displayed-document.ts';

function laidOut(document: GenogramDocument): GenogramDocument {
  return applyLayoutResult(document, layoutGenogram(document.nodes, document.edges, undefined));
}

// The workspace keeps these in its state: the same objects from one derivation to the next.
const NO_SIZES = new Map();
const NOTHING_FOLDED = new Set<string>();

function inputs(document: GenogramDocument, view: Partial<DisplayInputs> = {}): DisplayInputs {
  return {
    document,
    anonymisation: 'aucun',
    sizes: NO_SIZES,
    selectedPersonId: null,
    selectedLinkId: null,
    selectedHousehold: null,
    renamingPersonId: null,
    eventsShown: true,
    analysisOpen: false,
    activeCategory: null,
    folded: NOTHING_FOLDED,
    ...view,
  };
}

function withHousehold(document: GenogramDocument, ids: readonly string[], household: string): GenogramDocument {
  return {
    ...document,
    nodes: document.nodes.map((node) =>
      node.type === 'genogram' && ids.includes(node.id)
        ? ({ ...node, data: { metadata: { ...node.data.metadata, household } } } satisfies PersonNode)
        : node,
    ),
  };
}

const person = (persons: readonly DisplayedPerson[], id: string) => persons.find((p) => p.id === id)!;

describe('the displayed document', () => {
  it('keeps the marks and offsets of the links that stay visible when a branch is folded', () => {
    const document = laidOut(buildExampleFamily());
    const derive = createDisplayDeriver();
    const open = derive(inputs(document)).displayed;
    const layer = flattenLayers(open.layers).find((l) => l.nbPersonnes > 0)!;
    expect(layer).toBeDefined();
    const folded = derive(inputs(document, { folded: new Set([layer.attacheId]) })).displayed;

    expect(folded.hiddenIds.size).toBeGreaterThan(0);
    expect(folded.nodes.some((n) => folded.hiddenIds.has(n.id))).toBe(false);
    expect(folded.edges.some((l) => folded.hiddenIds.has(l.source) || folded.hiddenIds.has(l.target))).toBe(false);
    for (const link of folded.edges) {
      expect(link.data).toEqual(open.edges.find((l) => l.id === link.id)!.data);
    }
    expect(person(folded.persons, layer.attacheId).display.foldedCount).toBe(layer.nbPersonnes);
  });

  it('marks the consanguineous couple on both partner links', () => {
    const { displayed } = createDisplayDeriver()(inputs(laidOut(cousinsMarried)));
    const couple = displayed.edges.filter((l) => l.target === 'union-15');
    expect(couple.map((l) => l.data.consanguineous)).toEqual([true, true]);
  });

  it('shows replaced names and household labels, maps a frame back to its stored label, and keeps the real first name in the field being typed', () => {
    const document = withHousehold(laidOut(coupleWithChildren), ['node-2', 'node-6'], 'Foyer Martin');
    const { displayed, printable } = createDisplayDeriver()(
      inputs(document, { anonymisation: 'codes', renamingPersonId: 'node-8', selectedHousehold: 'Foyer Martin' }),
    );
    expect(person(displayed.persons, 'patient').data.metadata.identity.firstName).toBe('P1');
    expect(person(displayed.persons, 'patient').display.description).not.toMatch(/Alice/);
    const renamed = person(displayed.persons, 'node-8');
    expect(renamed.display.renaming).toBe(true);
    expect(renamed.data.metadata.identity.firstName).toBe('Paul');
    expect(person(printable.persons, 'node-8').data.metadata.identity.firstName).not.toBe('Paul');

    const frame = displayed.nodes.find((n): n is DisplayedHousehold => n.type === 'household')!;
    expect(frame.data.label).toBe('Foyer A');
    expect(frame.display).toMatchObject({ realLabel: 'Foyer Martin', selected: true });
    expect(displayed.anonymised).toBe(true);
  });

  it('draws the frame around the members that stay when one is folded away', () => {
    const base = laidOut(remarriageWithHalfSiblings);
    const derive = createDisplayDeriver();
    const layer = flattenLayers(derive(inputs(base)).displayed.layers).find((l) => l.nbPersonnes > 0)!;
    const hiddenPerson = layer.membres.find((id) => base.nodes.find((n) => n.id === id)?.type === 'genogram')!;
    const document = withHousehold(base, ['patient', hiddenPerson], 'Foyer');
    const all = derive(inputs(document)).displayed.nodes.filter((n) => n.type === 'household');
    const folded = derive(inputs(document, { folded: new Set([layer.attacheId]) })).displayed.nodes.filter((n) => n.type === 'household');
    expect(all).toHaveLength(1);
    expect(folded).toHaveLength(1);
    expect(folded[0].width).toBeLessThan(all[0].width + 1);
    expect(folded[0]).not.toEqual(all[0]);
  });

  it('dims what lies outside the isolated analysis key on the canvas only', () => {
    const document = laidOut(buildExampleFamily());
    const derive = createDisplayDeriver();
    const analysis = derive(inputs(document, { analysisOpen: true })).displayed.analysis!;
    const counter = analysis.compteurs.find((c) => c.n > 0 && c.noeuds.length > 0)!;
    const kept = new Set(counter.noeuds);
    const { displayed, printable } = derive(inputs(document, { analysisOpen: true, activeCategory: counter.cle }));
    for (const p of displayed.persons) expect(p.display.dimmed).toBe(!kept.has(p.id));
    for (const l of displayed.edges) expect(l.display.dimmed).toBe(!(kept.has(l.source) && kept.has(l.target)));
    expect(displayed.persons.some((p) => p.display.badges.length > 0)).toBe(true);
    expect(printable.persons.some((p) => p.display.dimmed || p.display.badges.length > 0)).toBe(false);
    expect(printable.analysis).toBeNull();
  });

  it('flags the union of the selected couple and the selected person', () => {
    const { displayed } = createDisplayDeriver()(inputs(laidOut(coupleWithChildren), { selectedLinkId: 'edge-7', selectedPersonId: 'node-8' }));
    expect(displayed.nodes.find((n) => n.id === 'union-3')?.display).toMatchObject({ selected: true });
    expect(person(displayed.persons, 'node-8').display.selected).toBe(true);
    expect(displayed.edges.find((l) => l.id === 'edge-7')!.display.selected).toBe(true);
    // A couple is one keyboard stop: only its right partner link takes the focus.
    expect(displayed.edges.find((l) => l.id === 'edge-4')!.display.focusable).toBe(false);
  });

  it('gives the same objects back while nothing it reads has changed, and keeps the link drawing across a name change', () => {
    const document = laidOut(coupleWithChildren);
    const derive = createDisplayDeriver();
    const first = derive(inputs(document));
    expect(derive(inputs(document))).toEqual(first);
    expect(derive(inputs(document)).displayed).toBe(first.displayed);

    const renamed: GenogramDocument = {
      ...document,
      nodes: document.nodes.map((n) =>
        n.id === 'node-8' && n.type === 'genogram'
          ? { ...n, data: { metadata: { ...n.data.metadata, identity: { ...n.data.metadata.identity, firstName: 'Paulo' } } } }
          : n,
      ),
    };
    const second = derive(inputs(renamed)).displayed;
    expect(person(second.persons, 'node-8').data.metadata.identity.firstName).toBe('Paulo');
    // The per-link drawing data is the very same object: neither kinship nor offsets ran again.
    for (const link of second.edges) expect(link.data).toBe(first.displayed.edges.find((l) => l.id === link.id)!.data);
    // Only the renamed person is a new object: the canvas redraws that symbol alone (and the links naming him).
    const changed = second.persons.filter((p) => !first.displayed.persons.includes(p)).map((p) => p.id);
    expect(changed).toEqual(['node-8']);
    const unchangedLinks = second.edges.filter((l) => first.displayed.edges.includes(l)).map((l) => l.id);
    expect(unchangedLinks).toEqual(['edge-4', 'edge-5', 'edge-7']);
    // The links that name him say his new name; the others keep their words.
    for (const link of second.edges) {
      const before = first.displayed.edges.find((l) => l.id === link.id)!.display.description;
      if (unchangedLinks.includes(link.id)) expect(link.display.description).toBe(before);
      else expect(link.display.description).toBe(before.replace(/Paul\b/, 'Paulo'));
    }
    expect(second.edges.filter((l) => l.display.description.includes('Paulo'))).not.toHaveLength(0);

    // Measured sizes move the drawing offsets, not the words.
    const measured = derive(inputs(renamed, { sizes: new Map([['node-8', { width: 140, height: 95 }]]) })).displayed;
    expect(measured.edges.map((l) => l.display.description)).toEqual(second.edges.map((l) => l.display.description));
  });
});
