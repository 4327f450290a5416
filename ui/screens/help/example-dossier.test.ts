// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import type { PersonNode } from '../../model/types.ts';
import { fakeRecord, fakeServices } from '../test-support/fake-services.ts';
import { openExampleDossier } from './example-dossier.ts';

const built = buildExampleFamily();

function persons(nodes: readonly { type: string }[]): PersonNode[] {
  return nodes.filter((n): n is PersonNode => n.type === 'genogram');
}

/** The nodes without their places: what the family is, whatever the layout made of it. */
function unplaced(nodes: readonly { position: unknown }[]) {
  return nodes.map(({ position: _place, ...rest }) => rest);
}

/** Laid out: every person on a place of its own, and the order kept for the next layouts. */
function expectLaidOut(record: { nodes: readonly { type: string; position: { x: number; y: number } }[]; ordreDisposition?: unknown }) {
  const people = persons(record.nodes);
  expect(new Set(people.map((p) => `${p.position.x},${p.position.y}`)).size).toBe(people.length);
  expect(record.ordreDisposition).toBeDefined();
}

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  localStorage.clear();
});
afterEach(() => vi.restoreAllMocks());

describe('the example dossier', () => {
  it('is stored flagged, named after its index patient, with the whole built family', async () => {
    const services = fakeServices();
    const id = await openExampleDossier(services);
    const record = services.state.records.get(id)!;
    expect(record).toMatchObject({ exemple: true, firstName: 'Camille', lastName: 'Exemple', birthDate: '1985-06-15' });
    expect(unplaced(record.nodes)).toEqual(unplaced(built.nodes));
    expect(record.edges).toEqual(built.edges);
    expectLaidOut(record);
    expect(record.nextId).toBe(built.nextId);
    const patients = persons(record.nodes).filter((p) => p.data.metadata.isPatient);
    expect(patients.map((p) => [p.id, p.data.metadata.identity.firstName])).toEqual([['patient', 'Camille']]);
  });

  it('is reused when asked again, and made anew once deleted', async () => {
    const services = fakeServices({ records: [fakeRecord('r-1', 'Léon', 'Martin')] });
    const first = await openExampleDossier(services);
    expect(await openExampleDossier(services)).toBe(first);
    expect([...services.state.records.values()].filter((r) => r.exemple)).toHaveLength(1);

    await services.records.deletePatient(first);
    const second = await openExampleDossier(services);
    expect(second).not.toBe(first);
    expect(services.state.records.get(second)?.exemple).toBe(true);
    expect(services.state.records.has('r-1')).toBe(true);
  });

  it('reuses the oldest flagged record when several came in, and never a record without the flag', async () => {
    const plain = { ...fakeRecord('plain', 'Camille', 'Exemple', '1985-06-15', '2020-01-01T00:00:00.000Z') };
    const older = { ...fakeRecord('older', 'Camille', 'Exemple', '', '2021-01-01T00:00:00.000Z'), exemple: true };
    const newer = { ...fakeRecord('newer', 'Camille', 'Exemple', '', '2024-01-01T00:00:00.000Z'), exemple: true };
    const services = fakeServices({ records: [plain, newer, older] });
    expect(await openExampleDossier(services)).toBe('older');
    expect(services.state.writes).toHaveLength(0);
  });

  it('is put back to its built state by a restore, under the same id, edits and their layout order gone', async () => {
    const services = fakeServices();
    const id = await openExampleDossier(services);
    const stored = services.state.records.get(id)!;
    const edited = {
      ...stored,
      nodes: stored.nodes.filter((n) => n.type !== 'genogram' || n.data.metadata.identity.firstName !== 'Sophie'),
      nextId: stored.nextId + 40,
      ordreDisposition: { '0': ['patient'] },
      lastExportAt: '2026-03-01T10:00:00.000Z',
    };
    services.state.records.set(id, edited);

    expect(await openExampleDossier(services, { restore: true })).toBe(id);
    const restored = services.state.records.get(id)!;
    expect(unplaced(restored.nodes)).toEqual(unplaced(built.nodes));
    expect(restored.nextId).toBe(built.nextId);
    expect(restored.ordreDisposition).not.toEqual({ '0': ['patient'] });
    expectLaidOut(restored);
    expect(restored).toMatchObject({ exemple: true, createdAt: stored.createdAt, lastExportAt: '2026-03-01T10:00:00.000Z' });
    expect([...services.state.records.keys()]).toEqual([id]);
  });

  it('is created by a restore when there is none yet', async () => {
    const services = fakeServices();
    const id = await openExampleDossier(services, { restore: true });
    expect(services.state.records.get(id)?.exemple).toBe(true);
  });

  it('answers repeated requests made while one runs with the same request', async () => {
    const services = fakeServices();
    const listing = vi.spyOn(services.records, 'listPatients');
    const release = services.holdWrites();
    const first = openExampleDossier(services);
    const second = openExampleDossier(services, { restore: true });
    expect(second).toBe(first);
    release();
    const [a, b] = await Promise.all([first, second]);
    expect(a).toBe(b);
    expect(listing).toHaveBeenCalledTimes(1);
    expect(services.state.records.size).toBe(1);
    // Once settled, a new request runs again.
    await openExampleDossier(services);
    expect(listing).toHaveBeenCalledTimes(2);
  });

  it('rejects, journals the failure and leaves no half-built dossier when the family cannot be written', async () => {
    const services = fakeServices();
    vi.spyOn(services.records, 'savePatient').mockRejectedValueOnce(new Error('disque plein'));
    await expect(openExampleDossier(services)).rejects.toThrow('disque plein');
    expect(services.state.records.size).toBe(0);
    expect(console.error).toHaveBeenCalled();
    expect(localStorage.getItem('vididezida-journal-erreurs')).toContain('dossier-exemple: disque plein');
  });

  it('rejects when the records cannot be listed (a locked vault), writing nothing', async () => {
    const services = fakeServices({ vault: 'locked' });
    await expect(openExampleDossier(services)).rejects.toThrow();
    expect(services.state.writes).toHaveLength(0);
  });
});
