import { afterEach, describe, expect, it, vi } from 'vitest';
import { createPatientNode } from '../model/factories.ts';
import { buildDossierFile } from './dossier-file.ts';
import { inPlaceReader, workerReader, type ReaderRequest } from './dossier-reader.ts';
import { readDossierText } from './dossier-reading.ts';

const plain = buildDossierFile({ id: 'patient-1' }, { nodes: [createPatientNode('Rose', 'Lenoir', '')], edges: [], nextId: 2 });

afterEach(() => vi.restoreAllMocks());

describe('reading a dossier text', () => {
  it('answers a valid file with its checksum status and newer version', () => {
    expect(readDossierText(plain, { allowEnvelope: true })).toMatchObject({ kind: 'dossier', checksum: 'ok', newerVersion: null });
    const changed = plain.replace('"Rose"', '"Rosa"').replace('"version": 6', '"version": 7');
    expect(readDossierText(changed, { allowEnvelope: true })).toMatchObject({ kind: 'dossier', checksum: 'mismatch', newerVersion: 7 });
  });

  it.each([
    ['nested 100,000 deep, past the scan', `{"checksum":"00000000","nodes":[],"edges":[],"x":${'['.repeat(100_000)}${']'.repeat(100_000)}}`, 'imports.tropProfond'],
    ['2,001 persons, past the parse', JSON.stringify({ checksum: '00000000', nodes: Array.from({ length: 2001 }, (_, i) => ({ ...createPatientNode('', '', ''), id: `n${i}` })), edges: [] }), 'imports.tropDeMembres'],
  ])('validates before any checksum: a file %s is refused without serialising it', (_case, text, key) => {
    const stringify = vi.spyOn(JSON, 'stringify');
    expect(readDossierText(text, { allowEnvelope: true })).toEqual({ kind: 'refused', problem: { key } });
    expect(stringify).not.toHaveBeenCalled();
  });

  it.each([
    ['an envelope, outside', { vault: 2, data: 'x' }, true, { kind: 'envelope', envelope: { vault: 2, data: 'x' } }],
    ['an envelope inside an envelope', { vault: 2, data: 'x' }, false, { kind: 'refused', problem: { key: 'imports.invalide' } }],
    ['an envelope of a newer kind', { app: 'vididezida', vault: 3, data: 'x' }, true, { kind: 'unknown-envelope', version: '3' }],
    ['an envelope of an unknown kind by name', { vault: 'v9', data: 'x' }, true, { kind: 'unknown-envelope', version: 'v9' }],
    ['a file without members', { version: 6 }, true, { kind: 'refused', problem: { key: 'imports.membresAbsents' } }],
  ])('recognises %s', (_case, value, allowEnvelope, expected) => {
    expect(readDossierText(JSON.stringify(value), { allowEnvelope })).toEqual(expected);
  });

  it('says a text that is not JSON is unreadable', () => {
    expect(readDossierText('{ pas du json', { allowEnvelope: true })).toMatchObject({ kind: 'unreadable' });
  });
});

/** A stand-in for a module worker that answers through the same code, asynchronously, after a structured clone. */
class FakeWorker extends EventTarget {
  static started = 0;
  terminated = false;
  constructor(private readonly fail = false) {
    super();
    FakeWorker.started++;
  }
  postMessage(request: ReaderRequest) {
    const copy = structuredClone(request);
    setTimeout(async () => {
      if (this.fail) {
        this.dispatchEvent(Object.assign(new Event('error'), { message: 'chargement refusé' }));
        return;
      }
      const reading = await inPlaceReader.read(copy.source, copy.options);
      this.dispatchEvent(new MessageEvent('message', { data: structuredClone({ id: copy.id, reading }) }));
    }, 0);
  }
  terminate() {
    this.terminated = true;
  }
}

describe('the worker reader', () => {
  it('hands the file to a worker of its own and ends the worker with the answer', async () => {
    const workers: FakeWorker[] = [];
    const reader = workerReader(() => {
      const w = new FakeWorker();
      workers.push(w);
      return w as unknown as Worker;
    });
    const blob = new Blob([plain], { type: 'application/json' });
    expect(await reader.read(blob, { allowEnvelope: true })).toMatchObject({ kind: 'dossier', checksum: 'ok' });
    expect(await reader.read('{', { allowEnvelope: true })).toMatchObject({ kind: 'unreadable' });
    expect(workers).toHaveLength(2);
    expect(workers.every((w) => w.terminated)).toBe(true);
  });

  it.each([
    ['cannot start', () => {
      throw new Error('Worker indisponible');
    }],
    ['fails to load', () => new FakeWorker(true) as unknown as Worker],
  ])('reads in place when the worker %s', async (_case, start) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(await workerReader(start).read(plain, { allowEnvelope: true })).toMatchObject({ kind: 'dossier' });
  });
});
