import { describe, expect, it } from 'vitest';
import { createDocument, createLinkEvent, createPersonEvent, createPersonNode, createUnionNode } from './factories.ts';
import { fixtures } from './fixtures.ts';
import { deepFreeze } from './freeze.ts';
import { invariantViolations } from './invariants.ts';

describe('factories', () => {
  it('starts a new record with the index patient alone and the counter at 2', () => {
    const doc = createDocument('Alice', 'Martin', '1980');
    expect(doc).toEqual({
      nodes: [
        {
          id: 'patient',
          type: 'genogram',
          position: { x: 0, y: 0 },
          data: {
            metadata: {
              identity: {
                firstName: 'Alice',
                lastName: 'Martin',
                birthDate: '1980',
                deathDate: '',
                manualAge: '',
                gender: '',
                genderHistory: '',
                isDeceased: false,
                lifeSymbol: '',
                clinical: [],
              },
              isPatient: true,
              pinned: false,
              household: '',
              clinicalNotes: '',
              timeline: [],
            },
          },
        },
      ],
      edges: [],
      nextId: 2,
    });
    expect('ordreDisposition' in doc).toBe(false);
  });

  it('builds persons and unions unplaced, with separate records each time', () => {
    const a = createPersonNode('node-4', { firstName: 'Ana', gender: 'femme', lifeSymbol: 'grossesse' });
    expect(a.data.metadata.identity).toMatchObject({ firstName: 'Ana', lastName: '', gender: 'femme', lifeSymbol: 'grossesse' });
    expect(a.data.metadata.identity.clinical).not.toBe(createPersonNode('node-5').data.metadata.identity.clinical);
    expect(createUnionNode('union-3')).toEqual({ id: 'union-3', type: 'union', position: { x: 0, y: 0 }, data: {}, draggable: true });
  });

  it('dates new events with the UTC calendar day', () => {
    const lateEvening = new Date('2026-03-31T23:30:00-02:00');
    expect(createPersonEvent(lateEvening)).toEqual({ date: '2026-04-01', description: 'Nouvel événement', type: 'autre' });
    expect(createLinkEvent(lateEvening)).toEqual({ date: '2026-04-01', description: 'Nouvel événement' });
  });
});

describe('shared fixtures', () => {
  it.each(Object.entries(fixtures))('%s is a sound document', (_name, doc) => {
    expect(invariantViolations(doc)).toEqual([]);
  });
});

describe('deep freeze', () => {
  it('makes nested records and arrays throw on mutation', () => {
    const doc = deepFreeze({ nodes: [{ id: 'a', position: { x: 0, y: 0 } }], edges: [] as unknown[] });
    expect(() => {
      (doc.nodes[0].position as { x: number }).x = 5;
    }).toThrow(TypeError);
    expect(() => doc.edges.push(1)).toThrow(TypeError);
  });
});
