// The record store, vault and dossier files on Chromium's own IndexedDB and Web Crypto, and the proof that nothing
// of a sealed record reaches the disk in the clear.
import { randomBytes } from 'node:crypto';
import { readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openSession, serveHarness, type BrowserSession, type HarnessSite } from './storage-browser.ts';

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

/** Every regular file under the folder. */
function filesUnder(folder: string): string[] {
  const found: string[] = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    let info;
    try {
      info = statSync(path);
    } catch {
      continue;
    }
    if (info.isDirectory()) found.push(...filesUnder(path));
    else if (info.isFile()) found.push(path);
  }
  return found;
}

/** Files of the profile holding the marker, in UTF-8 or UTF-16LE. */
function filesHolding(profile: string, marker: string): string[] {
  const forms = [Buffer.from(marker, 'utf8'), Buffer.from(marker, 'utf16le')];
  return filesUnder(profile).filter((path) => {
    const bytes = readFileSync(path);
    return forms.some((form) => bytes.includes(form));
  });
}

function marker(label: string): string {
  return `Qzx${label}${randomBytes(6).toString('hex')}Wvk`;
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
      expect(wrong.outcome).toMatchObject({ kind: 'refused', reason: 'mot de passe incorrect ou fichier altéré.' });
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
});
