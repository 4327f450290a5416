import { describe, expect, it } from 'vitest';
import { createPartnerLink, createPatientNode } from '../model/factories.ts';
import { buildDossierFile, canonicalText, checksumStatus, dossierFileName, fnv1a32, newerVersion } from './dossier-file.ts';

const record = { id: 'patient-1700000000000-abc123', firstName: 'Ancien', lastName: 'Nom', birthDate: '1950' };
const genogram = {
  nodes: [createPatientNode('Élodie', 'Marchand', 'vers 1980')],
  edges: [createPartnerLink('edge-3', 'patient', 'union-2', 'union-left')],
  nextId: 4,
  ordreDisposition: { '0': ['patient'] },
};
const at = new Date('2025-02-03T04:05:06.007Z');

describe('checksum', () => {
  it.each([
    ['', '811c9dc5'],
    ['a', 'e40c292c'],
    ['abc', '1a47e90b'],
    ['foobar', 'bf9cf968'],
  ])('FNV-1a of %j is %s', (text, hash) => {
    expect(fnv1a32(text)).toBe(hash);
  });

  it('hashes UTF-16 code units, not bytes', () => {
    // "é" is one code unit (0xE9): the result differs from hashing its two UTF-8 bytes.
    let expected = 2166136261;
    expected = Math.imul(expected ^ 0xe9, 16777619) >>> 0;
    expect(fnv1a32('é')).toBe(expected.toString(16).padStart(8, '0'));
  });
});

describe('building a file', () => {
  const text = buildDossierFile(record, genogram, at);
  const file = JSON.parse(text);

  it('writes the members in order with two-space indentation, identity from the index patient', () => {
    expect(Object.keys(file)).toEqual([
      'version', 'patientId', 'firstName', 'lastName', 'birthDate', 'nodes', 'edges', 'nextId', 'ordreDisposition', 'exportedAt', 'checksum',
    ]);
    expect(file).toMatchObject({ version: 6, patientId: record.id, firstName: 'Élodie', lastName: 'Marchand', birthDate: 'vers 1980', exportedAt: '2025-02-03T04:05:06.007Z' });
    expect(text).toBe(JSON.stringify(file, null, 2));
    expect(file.checksum).toMatch(/^[0-9a-f]{8}$/);
    expect(checksumStatus(file)).toBe('ok');
  });

  it('omits an absent layout order and falls back to the record identity', () => {
    const bare = JSON.parse(buildDossierFile(record, { nodes: [], edges: [], nextId: 2 }, at));
    expect('ordreDisposition' in bare).toBe(false);
    expect(bare).toMatchObject({ firstName: 'Ancien', lastName: 'Nom', birthDate: '1950' });
    expect(checksumStatus(bare)).toBe('ok');
  });

  it('keeps ok when exportedAt is edited, mismatch when a name changes', () => {
    expect(checksumStatus({ ...file, exportedAt: '1999-01-01T00:00:00.000Z' })).toBe('ok');
    const renamed = structuredClone(file);
    renamed.nodes[0].data.metadata.identity.firstName = 'Elodie';
    expect(checksumStatus(renamed)).toBe('mismatch');
    expect(checksumStatus({ ...file, firstName: 'X' })).toBe('mismatch');
  });

  it('changes with the order of the members', () => {
    const { nodes, edges, ...rest } = file;
    expect(canonicalText({ ...rest, edges, nodes })).not.toBe(canonicalText(file));
    expect(checksumStatus({ ...rest, edges, nodes })).toBe('mismatch');
  });

  it.each([
    [{ nodes: [] }, 'absent'],
    [{ checksum: 12 }, 'absent'],
    [null, 'absent'],
    [{ checksum: fnv1a32('{}') }, 'ok'],
    [{ version: 6, nodes: [{ id: 'é' }], exportedAt: 'x', checksum: fnv1a32('{"version":6,"nodes":[{"id":"é"}]}') }, 'ok'],
    [{ version: 6, nodes: [], checksum: fnv1a32('{"version": 6, "nodes": []}') }, 'mismatch'],
  ])('status of %j is %s', (value, status) => {
    expect(checksumStatus(value)).toBe(status);
  });
});

describe('versions and names', () => {
  it.each([
    [{ version: 7 }, 7],
    [{ version: 6.5 }, 6.5],
    [{ version: 6 }, null],
    [{}, null],
    [{ version: '7' }, null],
    [{ version: Infinity }, null],
  ])('newerVersion(%j) is %j', (file, expected) => {
    expect(newerVersion(file)).toBe(expected);
  });

  it('suggests the UTC date for an export, and local date and time with a suffix', () => {
    const when = new Date(2025, 0, 9, 7, 5);
    expect(dossierFileName(undefined, new Date('2025-12-31T23:30:00.000Z'))).toBe('vididezida-2025-12-31.json');
    expect(dossierFileName('avant-migration', when)).toBe('vididezida-avant-migration-2025-01-09-07h05.json');
  });
});
