// The record store, vault and dossier files on Chromium's own IndexedDB and Web Crypto, and the proof that nothing
// of a sealed record reaches the disk in the clear.
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, serveHarness, type BrowserSession, type HarnessSite } from './storage-browser.ts';
import { filesHolding, marker } from './storage-search.ts';

const PASS = 'Tilleul-Horizon-Cuivre-27';
type Entry = Record<string, unknown>;
type Summary = Record<string, unknown>;

let site: HarnessSite;
const profiles: string[] = [];

beforeAll(async () => {
  site = await serveHarness();
});

afterAll(async () => {
  await site?.close();
  for (const profile of profiles) rmSync(profile, { recursive: true, force: true });
});

async function session(profile?: string): Promise<BrowserSession> {
  const opened = await openSession(site, profile);
  if (!profiles.includes(opened.profile)) profiles.push(opened.profile);
  return opened;
}

function isSealed(entry: Entry): boolean {
  return Object.keys(entry).sort().join() === 'data,id,iv,updatedAt,vault' && entry.vault === 1;
}

describe('storage in Chromium', () => {
  it('runs the record and vault flows on the real IndexedDB and Web Crypto', async () => {
    const s = await session();
    try {
      expect(await s.call('listPatients')).toEqual([]);
      const anne = await s.call<Entry>('createPatient', 'Anne', 'Durand', '1980');
      const saved = await s.call<Entry>('savePatient', { ...anne, nextId: 5 });
      const copy = await s.call<Entry>('duplicatePatient', saved, 'Bruno', 'Durand', '');
      const doomed = await s.call<Entry>('createPatient', 'Temp', 'Oraire', '');
      await s.call('deletePatient', doomed.id);
      const list = await s.call<Summary[]>('listPatients');
      expect(list.map((e) => e.firstName)).toEqual(['Bruno', 'Anne']);
      expect((await s.call<Entry>('getPatient', anne.id)).nextId).toBe(5);

      const code = await s.call<string>('setUpVault', PASS, true);
      expect(code).toMatch(/^([0-9A-Z]{5}-){5}[0-9A-Z]{5}$/);
      const entries = await s.call<Entry[]>('rawEntries');
      expect(entries).toHaveLength(2);
      expect(entries.every(isSealed)).toBe(true);
      expect(((await s.call<Entry>('readVaultConfig')) as Entry).iterations).toBe(600_000);

      const fileText = await s.call<string>('buildDossierFile', saved, { nodes: saved.nodes, edges: [], nextId: 5 });
      const envelope = await s.call<string>('sealExport', fileText);
      expect(JSON.parse(envelope)).toMatchObject({ app: 'vididezida', vault: 2 });
      expect(envelope).not.toContain('Durand');

      await s.call('lockVault');
      const locked = await s.call<Summary[]>('listPatients');
      expect(locked.every((e) => e.illisible === true)).toBe(true);
      const before = await s.call<Entry[]>('rawEntries');
      await expect(s.call('createPatient', 'Refus', 'Verrou', '')).rejects.toThrow('Coffre verrouillé : écriture refusée');
      expect(await s.call<Entry[]>('rawEntries')).toEqual(before);

      expect(await s.call('unlockVault', 'tilleul-horizon-cuivre-27')).toBe(false);
      expect(await s.call('unlockVault', PASS)).toBe(true);
      expect((await s.call<Entry>('getPatient', copy.id)).firstName).toBe('Bruno');

      // Away from the vault's key, the exported file opens with the password only.
      await s.call('lockVault');
      const wrong = await s.call<{ outcome: Entry }>('importText', envelope, 'home', 'mauvais', true);
      expect(wrong.outcome).toMatchObject({ kind: 'refused', reason: 'mot de passe incorrect.' });
      const right = await s.call<{ outcome: { kind: string; genogram: { nextId: number } } }>('importText', envelope, 'home', PASS, true);
      expect(right.outcome.kind).toBe('imported');
      expect(right.outcome.genogram.nextId).toBe(5);

      const typed = code.toLowerCase().replace(/-/g, ' ').replace(/0/g, 'o').replace(/1/g, 'l');
      expect(await s.call('recoverWithCode', typed, 'Nouvelle-Phrase-Sure-2030')).toBe(true);

      // A reload forgets the key: the page starts locked.
      await s.page.reload();
      await s.page.waitForSelector('body[data-ready="oui"]', { state: 'attached' });
      await s.call('readVaultConfig');
      expect(await s.call('isLocked')).toBe(true);
      expect(await s.call('unlockVault', PASS)).toBe(false);
      expect(await s.call('unlockVault', 'Nouvelle-Phrase-Sure-2030')).toBe(true);
      expect((await s.call<Summary[]>('listPatients')).map((e) => e.firstName)).toEqual(['Bruno', 'Anne']);
    } finally {
      await s.close();
    }
  });

  it('leaves no name or note of a sealed record anywhere in the browser profile', async () => {
    const names = [marker('prenom'), marker('nom'), marker('note'), marker('copie')];
    const s = await session();
    try {
      await s.call('setUpVault', PASS, false);
      const record = await s.call<Entry>('createPatient', names[0], names[1], '1971');
      let current = record;
      for (let i = 0; i < 5; i++) {
        const nodes = (current.nodes as Entry[]).map((node) => ({
          ...node,
          data: { metadata: { ...((node.data as Entry).metadata as Entry), clinicalNotes: `${names[2]} ${i}` } },
        }));
        current = await s.call<Entry>('savePatient', { ...current, nodes });
      }
      await s.call('duplicatePatient', current, names[3], names[1], '');
      const listed = await s.call<Summary[]>('listPatients');
      expect(listed.map((e) => e.firstName).sort()).toEqual([names[0], names[3]].sort());
    } finally {
      await s.close();
    }
    for (const name of names) expect(filesHolding(s.profile, name), name).toEqual([]);

    // The same search does find a record written without a vault, so an empty result above means something.
    const control = marker('temoin');
    const plain = await session();
    try {
      await plain.call('createPatient', control, control, '');
      expect(await plain.call<Entry[]>('rawEntries')).toHaveLength(1);
    } finally {
      await plain.close();
    }
    expect(filesHolding(plain.profile, control).length).toBeGreaterThan(0);
  });

  it('leaves no name of a record stored before the vault anywhere in the profile once it is sealed', async () => {
    const names = [marker('avant'), marker('nomavant'), marker('noteavant')];
    const s = await session();
    try {
      // Records of an earlier version, stored in the clear and edited a few times before the vault existed.
      let record = await s.call<Entry>('createPatient', names[0], names[1], '1960');
      for (let i = 0; i < 8; i++) {
        const nodes = (record.nodes as Entry[]).map((node) => ({
          ...node,
          data: { metadata: { ...((node.data as Entry).metadata as Entry), clinicalNotes: `${names[2]} ${i}` } },
        }));
        record = await s.call<Entry>('savePatient', { ...record, nodes });
      }
      await s.call('setUpVault', PASS, false);
      // Later saves, as the workspace makes them.
      for (let i = 0; i < 3; i++) record = await s.call<Entry>('savePatient', { ...record, nextId: 10 + i });
      expect((await s.call<Entry[]>('rawEntries')).every(isSealed)).toBe(true);
      expect((await s.call<Summary[]>('listPatients')).map((e) => e.firstName)).toEqual([names[0]]);
    } finally {
      await s.close();
    }
    for (const name of names) expect(filesHolding(s.profile, name), name).toEqual([]);
  });

  it('names backup files after nothing of the patient, one file per dossier, renamed or not', async () => {
    const first = marker('prenomsauve');
    const last = marker('nomsauve');
    const s = await session();
    try {
      await s.call('setUpVault', PASS, false);
      await s.call('useOriginPrivateFolderForBackups');
      const record = await s.call<Entry>('createPatient', first, last, '');
      expect(await s.call('backupRecord', record.id)).toBe(true);
      const renamed = await s.call<Entry>('savePatient', { ...record, firstName: `${first}x`, lastName: `${last}x` });
      expect(await s.call('backupRecord', renamed.id)).toBe(true);
      const listed = await s.call<string[]>('backupFolderNames');
      expect(listed).toHaveLength(1);
      expect(listed[0]).toMatch(/^vididezida-[0-9a-z]{16}\.json$/);
    } finally {
      await s.close();
    }
    for (const name of [first, last]) expect(filesHolding(s.profile, name), name).toEqual([]);
  });
});

