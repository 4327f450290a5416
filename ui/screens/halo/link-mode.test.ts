import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { linkPersons, type Direction } from '../../model/index.ts';
import type { PendingLink } from '../workspace/contracts.ts';
import { linkModeOutcome, storedDirection } from './link-mode.ts';

const { nodes, edges } = fixtures.coupleWithChildren;
const couple: PendingLink = { kind: 'union', label: 'Mise en couple' };
const conflict: PendingLink = { kind: 'direct', value: 'conflictuelle', label: 'Conflictuelle' };
const abuse: PendingLink = { kind: 'direct', value: 'violence-physique', label: 'Violence physique', direction: 'bToA' };

describe('completing link mode on a person', () => {
  it.each<[string, PendingLink, string | null, string, string]>([
    ['the start person again', conflict, 'patient', 'patient', 'Choisissez une autre personne que celle de départ.'],
    ['no start person', couple, null, 'patient', 'Choisissez une autre personne que celle de départ.'],
    ['the start person again, for a couple', couple, 'node-2', 'node-2', 'Choisissez une autre personne que celle de départ.'],
    ['a couple that already exists', couple, 'node-2', 'node-6', 'Ces deux personnes forment déjà un couple.'],
  ])('refuses %s and stays in link mode', (_case, pending, start, picked, message) => {
    expect(linkModeOutcome(pending, start, picked, edges)).toEqual({ kind: 'refused', message });
  });

  it('makes a couple of two persons who are not one yet, the start person first', () => {
    expect(linkModeOutcome(couple, 'node-8', 'node-6', edges)).toEqual({ kind: 'couple', start: 'node-8', other: 'node-6' });
  });

  it('allows a quality between partners and between relatives, with the role of an abuse', () => {
    expect(linkModeOutcome(conflict, 'node-2', 'node-6', edges)).toEqual({ kind: 'link', start: 'node-2', other: 'node-6', quality: 'conflictuelle' });
    expect(linkModeOutcome(abuse, 'patient', 'node-2', edges)).toEqual({
      kind: 'link',
      start: 'patient',
      other: 'node-2',
      quality: 'violence-physique',
      direction: 'bToA',
    });
  });

  it('refuses the same quality twice between two persons, and allows another one', () => {
    const made = linkPersons('patient', 'node-8', 'conflictuelle', nodes, edges, { value: 20 }).newEdges;
    const links = [...edges, ...made];
    expect(linkModeOutcome(conflict, 'node-8', 'patient', links)).toEqual({
      kind: 'refused',
      message: 'Cette qualité relie déjà ces deux personnes : sélectionnez son trait pour la modifier. Une AUTRE qualité reste possible entre elles.',
    });
    expect(linkModeOutcome({ kind: 'direct', value: 'proche', label: 'Proche' }, 'node-8', 'patient', links).kind).toBe('link');
  });
});

describe('the direction stored on a link made in link mode', () => {
  const link = { source: 'node-2', target: 'patient' };

  it.each<[Direction, string, Direction]>([
    ['aToB', 'node-2', 'aToB'],
    ['bToA', 'node-2', 'bToA'],
    ['aToB', 'patient', 'bToA'],
    ['bToA', 'patient', 'aToB'],
    ['mutuelle', 'patient', 'mutuelle'],
    ['', 'patient', ''],
  ])('role %s chosen on %s', (role, start, stored) => {
    expect(storedDirection(role, start, link)).toBe(stored);
  });

  it('keeps the victim a victim when the abuse is drawn from a child to its father', () => {
    // The builder draws the link from the older generation: the father becomes its source.
    const outcome = linkModeOutcome(abuse, 'patient', 'node-2', edges);
    if (outcome.kind !== 'link') throw new Error('link expected');
    const [made] = linkPersons(outcome.start, outcome.other, outcome.quality, nodes, edges, { value: 20 }).newEdges;
    expect([made.source, made.target]).toEqual(['node-2', 'patient']);
    // "Victime" on the child: the father acts on the child, so the arrow points at the child (target).
    expect(storedDirection(outcome.direction!, outcome.start, made)).toBe('aToB');
  });
});
