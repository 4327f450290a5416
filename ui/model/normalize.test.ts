import { describe, expect, it } from 'vitest';
import { deepFreeze } from './freeze.ts';
import { normalizeLink, normalizeNode } from './normalize.ts';
import { createPersonNode, createUnionNode, defaultLinkData } from './factories.ts';
import type { GenogramNode, Link, PersonNode } from './types.ts';

const loadedPerson = (data: unknown): GenogramNode =>
  deepFreeze({ id: 'p', type: 'genogram', position: { x: 0, y: 0 }, data }) as unknown as GenogramNode;
const metadataOf = (node: GenogramNode) => (node as PersonNode).data.metadata;

describe('normalizeNode', () => {
  it('keeps union nodes as they are', () => {
    const node = deepFreeze(createUnionNode('union-3'));
    expect(normalizeNode(node)).toBe(node);
  });

  it('fills every missing member with its default and drops unknown members', () => {
    const node = normalizeNode(loadedPerson({ metadata: { identity: { firstName: 'Ana', nickname: 'Nana' }, mood: 'x' }, extra: 1 }));
    expect(node.data).toEqual({ ...createPersonNode('p', { firstName: 'Ana' }).data, extra: 1 });
  });

  it.each([
    ['metadata not a record', { metadata: 'oops' }],
    ['identity not a record', { metadata: { identity: [1, 2] } }],
    ['no data at all', undefined],
  ])('reads %s as empty', (_name, data) => {
    expect(metadataOf(normalizeNode(loadedPerson(data)))).toEqual(createPersonNode('p').data.metadata);
  });

  it('makes the clinical list canonical', () => {
    const node = normalizeNode(loadedPerson({ metadata: { identity: { clinical: ['recovery', 'addiction', 'unknown', 'addiction'] } } }));
    expect(metadataOf(node).identity.clinical).toEqual(['addiction', 'recovery']);
  });

  it.each([
    ['not an array', 'x', []],
    ['unknown category', [{ date: '2001', description: 'Départ', type: 'voyage' }], [{ date: '2001', description: 'Départ', type: 'autre' }]],
    ['missing members', [{}], [{ date: '', description: '', type: 'autre' }]],
    ['known category kept', [{ date: '1999', description: 'Deuil', type: 'deuil', extra: 1 }], [{ date: '1999', description: 'Deuil', type: 'deuil' }]],
  ])('normalises a timeline (%s)', (_name, timeline, expected) => {
    expect(metadataOf(normalizeNode(loadedPerson({ metadata: { timeline } }))).timeline).toEqual(expected);
  });

  it('turns flags into booleans and keeps enumerated texts as stored', () => {
    const node = normalizeNode(
      loadedPerson({ metadata: { isPatient: 1, pinned: undefined, identity: { isDeceased: true, gender: 'autre', lifeSymbol: 'mort-ne' } } }),
    );
    const metadata = metadataOf(node);
    expect([metadata.isPatient, metadata.pinned, metadata.identity.isDeceased]).toEqual([true, false, true]);
    expect(metadata.identity.gender).toBe('autre');
    expect(metadata.identity.lifeSymbol).toBe('mort-ne');
  });
});

const link = (data: unknown): Link =>
  deepFreeze({ id: 'e', source: 'a', target: 'b', sourceHandle: 'right', targetHandle: 'left', type: 'relation', data }) as unknown as Link;

describe('normalizeLink', () => {
  it('returns a well-formed link as the same record', () => {
    const l = link({ ...defaultLinkData('germain'), consanguinity: 'force', direction: 'aToB' });
    expect(normalizeLink(l)).toBe(l);
  });

  it.each([
    ['bad direction', { structuralType: 'germain', direction: 'nord' }, { structuralType: 'germain', direction: '', consanguinity: 'auto' }],
    ['bad consanguinity', { structuralType: 'mariage', consanguinity: 'oui', direction: 'bToA' }, { structuralType: 'mariage', consanguinity: 'auto', direction: 'bToA' }],
    [
      'derived fields saved by mistake',
      { structuralType: 'normal', emotionalType: 'violence-sexuelle', incest: true, incestDegree: 'x', marqueCouple: { x: 1, y: 2 }, deportParallele: 4.5 },
      { structuralType: 'normal', emotionalType: 'violence-sexuelle', direction: '', consanguinity: 'auto' },
    ],
  ])('rebuilds the data on %s', (_name, data, expected) => {
    expect(normalizeLink(link(data)).data).toEqual(expected);
  });

  it.each([
    ['fusionnelle', 'normal', 'fusionnelle'],
    ['divorce', 'divorce', 'normale'],
    ['union-libre', 'union-libre', 'normale'],
    ['filiation', 'filiation', 'normale'],
    ['inconnu', 'normal', 'normale'],
    [undefined, 'normal', 'normale'],
  ])('translates the earlier relationType %j to %s / %s', (relationType, structuralType, emotionalType) => {
    expect(normalizeLink(link({ relationType })).data).toEqual({
      structuralType,
      emotionalType,
      direction: '',
      consanguinity: 'auto',
      eventLabel: '',
      clinicalNotes: '',
      timeline: [],
    });
  });

  it('carries label, notes and timeline over from the earlier format and drops the rest', () => {
    const timeline = [{ date: '1990', description: 'Rencontre' }];
    const normalised = normalizeLink(link({ relationType: 'proche', eventLabel: 'depuis 1990', clinicalNotes: 'n', timeline, color: 'red' }));
    expect(normalised.data).toEqual({
      structuralType: 'normal',
      emotionalType: 'proche',
      direction: '',
      consanguinity: 'auto',
      eventLabel: 'depuis 1990',
      clinicalNotes: 'n',
      timeline,
    });
    expect(normalised.id).toBe('e');
  });
});
