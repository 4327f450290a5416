import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index.ts';
import { createPatientNode, createUnionNode } from '../model/factories.ts';
import { validateDossier } from './dossier-validation.ts';

const person = (id: string) => ({ ...createPatientNode('A', 'B', ''), id });
const link = (id: string) => ({ id, source: 'node-1', target: 'node-2', data: {} });
const file = (extra: Record<string, unknown> = {}) => ({ version: 6, nodes: [person('node-1')], edges: [link('edge-1')], ...extra });

/** A value nested so that its innermost text sits at `depth` (the file's top object being depth 0). */
function nested(depth: number): Record<string, unknown> {
  let value: unknown = 'fond';
  for (let d = depth; d > 1; d--) value = [value];
  return file({ extra: value });
}

function at(where: string, motif: string): string {
  return translate('imports.avecEndroit', { ou: where, motif });
}

describe('shape and structure', () => {
  it.each([
    ['an array', [], 'imports.invalide'],
    ['null', null, 'imports.invalide'],
    ['a text', 'x', 'imports.invalide'],
    ['no nodes', { edges: [] }, 'imports.membresAbsents'],
    ['no edges', { nodes: [] }, 'imports.relationsAbsentes'],
    ['a text over 20,000', file({ note: 'x'.repeat(20_001) }), 'imports.texteTropLong'],
    ['an array over 50,000', file({ big: new Array(50_001).fill(0) }), 'imports.tableauTropGrand'],
    ['an object over 100 members', file({ o: Object.fromEntries(Array.from({ length: 101 }, (_, i) => [`k${i}`, i])) }), 'imports.tropDeProprietes'],
    ['a member name over 64', file({ ['k'.repeat(65)]: 1 }), 'imports.cleTropLongue'],
    ['__proto__ deep inside', JSON.parse('{"nodes":[],"edges":[{"data":{"__proto__":{"x":1}}}]}'), 'imports.cleReservee'],
    ['constructor', file({ constructor: 1 }), 'imports.cleReservee'],
    ['prototype', file({ a: { prototype: 1 } }), 'imports.cleReservee'],
    ['over 200,000 values', file({ many: Array.from({ length: 5 }, () => new Array(40_000).fill(1)) }), 'imports.tropDeValeurs'],
    ['depth 13', nested(13), 'imports.tropProfond'],
    ['2,001 nodes', file({ nodes: Array.from({ length: 2001 }, (_, i) => person(`node-${i}`)) }), 'imports.tropDeMembres'],
    ['6,001 links', file({ edges: Array.from({ length: 6001 }, (_, i) => link(`edge-${i}`)) }), 'imports.tropDeRelations'],
  ])('refuses %s', (_case, value, key) => {
    expect(validateDossier(value)).toBe(translate(key));
  });

  it.each([
    ['depth 12', nested(12)],
    ['exactly 100 members', file({ o: Object.fromEntries(Array.from({ length: 100 }, (_, i) => [`k${i}`, i])) })],
    ['a text of 20,000', file({ note: 'x'.repeat(20_000) })],
    ['2,000 nodes and 6,000 links', file({ nodes: Array.from({ length: 2000 }, (_, i) => person(`node-${i}`)), edges: Array.from({ length: 6000 }, (_, i) => link(`edge-${i}`)) })],
    ['a union node', file({ nodes: [createUnionNode('union-1')] })],
  ])('accepts %s', (_case, value) => {
    expect(validateDossier(value)).toBeNull();
  });

  it('reports the first problem found by the scan', () => {
    // Both a reserved name and a long text: the object's member names are checked when it is reached.
    expect(validateDossier(JSON.parse(`{"nodes":[],"edges":[],"a":{"t":"${'x'.repeat(20_001)}","__proto__":1}}`))).toBe(translate('imports.cleReservee'));
  });
});

describe('located problems', () => {
  const longId = 'n'.repeat(70);
  it.each([
    ['a node with an empty id', file({ nodes: [person('node-1'), { ...person(''), id: '' }] }), at(translate('imports.ou.membre', { n: 2 }), translate('imports.membresMalFormes'))],
    ['a node without position', file({ nodes: [{ id: 'node-9', type: 'genogram' }] }), at(translate('imports.ou.membreNomme', { n: 1, id: 'node-9' }), translate('imports.membresMalFormes'))],
    ['a node of unknown type', file({ nodes: [{ ...person('node-9'), type: 'autre' }] }), at('membre n° 1 (« node-9 »)', translate('imports.membresMalFormes'))],
    ['a link without target', file({ edges: [link('edge-1'), { id: 'edge-2', source: 'a' }] }), at(translate('imports.ou.relationNommee', { n: 2, id: 'edge-2' }), translate('imports.relationsMalFormees'))],
    ['a link that is not an object', file({ edges: [3] }), at(translate('imports.ou.relation', { n: 1 }), translate('imports.relationsMalFormees'))],
    ['a node id over 64, quoted on 40', file({ nodes: [person(longId)] }), at(`membre n° 1 (« ${'n'.repeat(40)} »)`, translate('imports.idMembreTropLong'))],
    ['a link end over 64', file({ edges: [{ ...link('edge-1'), target: longId }] }), at('relation n° 1 (« edge-1 »)', translate('imports.idExtremiteTropLong'))],
    ['a link label over 200', file({ edges: [{ ...link('edge-1'), data: { eventLabel: 'x'.repeat(201) } }] }), at('relation n° 1 (« edge-1 »)', translate('imports.libelleTropLong'))],
    ['link notes over 20,000', file({ edges: [{ ...link('edge-1'), data: { clinicalNotes: 'x'.repeat(20_001) } }] }), translate('imports.texteTropLong')],
  ])('reports %s', (_case, value, message) => {
    expect(validateDossier(value)).toBe(message);
  });

  const withIdentity = (identity: Record<string, unknown>, metadata: Record<string, unknown> = {}) => {
    const node = person('node-1');
    return file({ nodes: [{ ...node, data: { metadata: { ...node.data.metadata, identity: { ...node.data.metadata.identity, ...identity }, ...metadata } } }] });
  };

  it.each([
    ['firstName', { firstName: 'x'.repeat(201) }, translate('imports.champMembreTropLong', { champ: 'firstName' })],
    ['manualAge', { manualAge: 'x'.repeat(201) }, translate('imports.champMembreTropLong', { champ: 'manualAge' })],
    ['deathDate', { deathDate: 'x'.repeat(41) }, translate('imports.dateMembreTropLongue', { champ: 'deathDate' })],
    ['clinical entry', { clinical: ['addiction', 'x'.repeat(65)] }, translate('imports.cleCliniqueTropLongue')],
  ])('reports an identity %s too long on the person', (_case, identity, motif) => {
    expect(validateDossier(withIdentity(identity))).toBe(at('membre n° 1 (« node-1 »)', motif));
  });

  it('reports the household and notes of a person', () => {
    expect(validateDossier(withIdentity({}, { household: 'x'.repeat(201) }))).toBe(at('membre n° 1 (« node-1 »)', translate('imports.foyerTropLong')));
    expect(validateDossier(withIdentity({ firstName: 'x'.repeat(200), birthDate: 'x'.repeat(40) }))).toBeNull();
  });

  it('words a located message as the dictionary says', () => {
    expect(validateDossier(file({ nodes: [{ id: '', type: 'union' }] }))).toBe(`membre n° 1 : ${translate('imports.membresMalFormes')}`);
  });
});

describe('hostile files', () => {
  const known = () => {
    const keys = [
      'imports.invalide', 'imports.membresAbsents', 'imports.relationsAbsentes', 'imports.tropDeValeurs', 'imports.tropProfond',
      'imports.texteTropLong', 'imports.tableauTropGrand', 'imports.tropDeProprietes', 'imports.cleTropLongue', 'imports.cleReservee',
      'imports.tropDeMembres', 'imports.tropDeRelations',
    ];
    return new Set(keys.map((k) => translate(k)));
  };
  const plain = known();
  const locatedPattern = /^(membre|relation) n° \d+( \(« .{0,40} »\))? : .+$/s;

  it('never throws, and answers null, one of its messages, or a located message', () => {
    const anyJson = fc.jsonValue({ maxDepth: 16 });
    const nodeLike = fc.record({ id: fc.oneof(fc.string(), fc.integer()), type: fc.constantFrom('genogram', 'union', 'x'), position: fc.oneof(fc.record({ x: fc.double(), y: fc.integer() }), anyJson), data: anyJson }, { requiredKeys: [] });
    const linkLike = fc.record({ id: fc.oneof(fc.string({ maxLength: 80 }), fc.constant('')), source: fc.string({ maxLength: 70 }), target: fc.string(), data: anyJson }, { requiredKeys: [] });
    const hostile = fc.oneof(
      anyJson,
      fc.record({ nodes: fc.array(fc.oneof(nodeLike, anyJson)), edges: fc.array(fc.oneof(linkLike, anyJson)) }),
      fc.record({ nodes: fc.array(nodeLike), edges: fc.array(linkLike), extra: fc.dictionary(fc.constantFrom('__proto__', 'constructor', 'a', 'k'.repeat(65)), anyJson) }),
    );
    fc.assert(
      fc.property(hostile, (value) => {
        const parsed = JSON.parse(JSON.stringify(value) ?? 'null');
        const result = validateDossier(parsed);
        if (result === null) return;
        expect(plain.has(result) || locatedPattern.test(result)).toBe(true);
      }),
      { numRuns: 400 },
    );
  });

  it('stops a very deep file without recursion', () => {
    const deep = JSON.parse(`{"nodes":[],"edges":[],"x":${'['.repeat(100_000)}${']'.repeat(100_000)}}`);
    expect(validateDossier(deep)).toBe(translate('imports.tropProfond'));
  });
});
