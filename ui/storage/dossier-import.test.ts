import fc from 'fast-check';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index.ts';
import { createPartnerLink, createPatientNode, createPersonNode } from '../model/factories.ts';
import { base64ToBytes, bytesToBase64 } from './base64.ts';
import { deriveKey, encryptText } from './cipher.ts';
import { buildDossierFile } from './dossier-file.ts';
import { importDossier, type ImportQuestions } from './dossier-import.ts';
import { inPlaceReader as inPlaceReaderForTest } from './dossier-reader.ts';
import { isEncryptedEnvelope, openEnvelope, sealExport } from './envelope.ts';
import { freshStorage, TEST_ITERATIONS } from './test-support.ts';
import { lockVault, setUpVault, unlockVault } from './vault.ts';

const PASS = 'Phrase de passe du test 1';
const record = { id: 'patient-1-abcdef', firstName: 'Rose', lastName: 'Lenoir', birthDate: '' };
const genogram = {
  nodes: [createPatientNode('Rose', 'Lenoir', '1970'), createPersonNode('node-2', { firstName: 'Marc' })],
  edges: [createPartnerLink('edge-4', 'patient', 'union-3', 'union-left')],
  nextId: 5,
};
const plainText = buildDossierFile(record, genogram, new Date('2025-01-01T00:00:00.000Z'));

beforeEach(() => {
  freshStorage();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

function source(text: string, size = text.length) {
  return { size, text: async () => text };
}

function questions(answers: { password?: string | null; confirm?: boolean } = {}): ImportQuestions & { asked: string[] } {
  const asked: string[] = [];
  return {
    asked,
    askPassword: async (message) => {
      asked.push(message);
      return answers.password;
    },
    confirm: async (message) => {
      asked.push(message);
      return answers.confirm ?? true;
    },
  };
}

describe('envelopes', () => {
  it('recognises both envelope versions', () => {
    expect(isEncryptedEnvelope({ vault: 2, data: 'x' })).toBe(true);
    expect(isEncryptedEnvelope({ vault: 1, data: 'x' })).toBe(true);
    expect(isEncryptedEnvelope({ vault: 3, data: 'x' })).toBe(false);
    expect(isEncryptedEnvelope({ vault: 2, data: 1 })).toBe(false);
    expect(isEncryptedEnvelope(null)).toBe(false);
  });

  it('returns the plain text with no vault and refuses while locked', async () => {
    expect(await sealExport(plainText)).toBe(plainText);
    await setUpVault(PASS, true);
    lockVault();
    await expect(sealExport(plainText)).rejects.toThrow(translate('coffre.err.exportVerrouille'));
  });

  it('writes the members in order, with the recovery entry only when the vault has one', async () => {
    await setUpVault(PASS, true);
    const envelope = JSON.parse(await sealExport(plainText));
    expect(Object.keys(envelope)).toEqual(['app', 'vault', 'kdf', 'password', 'iv', 'data', 'recovery']);
    expect(envelope).toMatchObject({ app: 'vididezida', vault: 2, kdf: { iterations: TEST_ITERATIONS } });
    expect(base64ToBytes(envelope.iv)).toHaveLength(12);
    freshStorage();
    await setUpVault(PASS, false);
    expect(Object.keys(JSON.parse(await sealExport(plainText)))).not.toContain('recovery');
  });

  it('opens an earlier version-1 envelope with its password', async () => {
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const key = await deriveKey(PASS, salt, 2_000);
    const envelope = { vault: 1, kdf: { salt: bytesToBase64(salt), iterations: 2_000 }, ...(await encryptText(key, plainText)) };
    expect(await openEnvelope(envelope, () => PASS)).toEqual(JSON.parse(plainText));
    await expect(openEnvelope(envelope, () => 'autre')).rejects.toThrow(translate('coffre.err.dechiffrement'));
  });

  it.each([
    ['zero', 0],
    ['2,000,001', 2_000_001],
    ['1.5', 1.5],
    ['not a number', 'beaucoup'],
    ['missing', undefined],
    ['null', null],
  ])('refuses an iteration count of %s before any derivation', async (_case, iterations) => {
    await setUpVault(PASS, false);
    const envelope = JSON.parse(await sealExport(plainText));
    lockVault();
    envelope.kdf = { iterations };
    const derive = vi.spyOn(crypto.subtle, 'deriveKey');
    await expect(openEnvelope(envelope, () => PASS)).rejects.toThrow(translate('coffre.err.dechiffrement'));
    expect(derive).not.toHaveBeenCalled();
    derive.mockRestore();
  });

  it('reads an iteration count written as a numeric text as that number', async () => {
    await setUpVault(PASS, false);
    const envelope = JSON.parse(await sealExport(plainText));
    lockVault();
    envelope.kdf = { iterations: String(TEST_ITERATIONS) };
    expect(await openEnvelope(envelope, () => PASS)).toEqual(JSON.parse(plainText));
  });

  it('asks for the password and fails with its message when none is given', async () => {
    await setUpVault(PASS, false);
    const envelope = JSON.parse(await sealExport(plainText));
    lockVault();
    await expect(openEnvelope(envelope, () => '')).rejects.toThrow(translate('coffre.err.importChiffre'));
    await expect(openEnvelope(envelope, async () => null)).rejects.toThrow(translate('coffre.err.importChiffre'));
  });
});

describe('import pipeline', () => {
  it('imports a plain file, normalising nodes and links', async () => {
    const q = questions();
    const outcome = await importDossier(source(plainText), { place: 'home', questions: q });
    expect(outcome.kind).toBe('imported');
    if (outcome.kind !== 'imported') return;
    expect(outcome.genogram.nodes.map((n) => n.id)).toEqual(['patient', 'node-2']);
    expect(outcome.genogram.edges[0].data).toMatchObject({ structuralType: 'mariage', emotionalType: 'normale' });
    expect(outcome.genogram.nextId).toBe(5);
    expect(q.asked).toEqual([]);
  });

  it.each([
    ['workspace', 1],
    ['home', 2],
  ] as const)('uses %s counter default %i when the file has none', async (place, nextId) => {
    const outcome = await importDossier(source(JSON.stringify({ nodes: [], edges: [] })), { place, questions: questions() });
    expect(outcome).toMatchObject({ kind: 'imported', genogram: { nextId } });
  });

  it('refuses a workspace file over 8 MiB before reading it, rounding the size', async () => {
    const read = vi.fn(async () => plainText);
    const outcome = await importDossier({ size: 9_700_000, text: read }, { place: 'workspace', questions: questions() });
    expect(outcome).toEqual({ kind: 'refused', message: 'Import impossible : fichier trop volumineux (9 Mo). Taille maximale : 8 Mo.' });
    expect(read).not.toHaveBeenCalled();
  });

  it('asks before using a file whose checksum does not match, and stops when refused', async () => {
    const changed = plainText.replace('"Marc"', '"Marco"');
    const refused = questions({ confirm: false });
    expect(await importDossier(source(changed), { place: 'workspace', questions: refused })).toEqual({ kind: 'cancelled' });
    expect(refused.asked).toEqual([translate('imports.sommeFausse')]);
    const home = questions({ confirm: true });
    expect((await importDossier(source(changed), { place: 'home', questions: home })).kind).toBe('imported');
    expect(home.asked).toEqual([translate('accueil.restaurer.sommeFausse')]);
  });

  it('reports a validation problem with the place wording', async () => {
    const bad = JSON.stringify({ nodes: [{ id: 'x' }], edges: [] });
    const motif = 'membre n° 1 (« x ») : ' + translate('imports.membresMalFormes');
    expect(await importDossier(source(bad), { place: 'workspace', questions: questions() })).toEqual({ kind: 'refused', message: translate('imports.echec', { motif }) });
    expect(await importDossier(source(bad), { place: 'home', questions: questions() })).toEqual({ kind: 'refused', message: translate('accueil.restaurer.echec', { detail: motif }) });
  });

  it('asks about a newer version', async () => {
    const newer = JSON.stringify({ version: 7, nodes: [], edges: [] });
    const q = questions({ confirm: false });
    expect(await importDossier(source(newer), { place: 'home', questions: q })).toEqual({ kind: 'cancelled' });
    expect(q.asked).toEqual([translate('imports.versionPlusRecente', { version: 7 })]);
  });

  it('asks before replacing a workspace genogram with more than one person', async () => {
    const q = questions({ confirm: false });
    const current = { nodes: genogram.nodes, edges: [] };
    expect(await importDossier(source(plainText), { place: 'workspace', questions: q, current })).toEqual({ kind: 'cancelled' });
    expect(q.asked).toEqual([translate('imports.remplaceTout', { n: 2 })]);
    const single = questions({ confirm: false });
    expect((await importDossier(source(plainText), { place: 'workspace', questions: single, current: { nodes: [genogram.nodes[0]], edges: [] } })).kind).toBe('imported');
  });

  it.each([
    ['workspace', 'imports.pasUnVididezida'],
    ['home', 'accueil.restaurer.illisible'],
  ] as const)('words unreadable JSON for the %s', async (place, key) => {
    const outcome = await importDossier(source('{ pas du json'), { place, questions: questions() });
    expect(outcome).toMatchObject({ kind: 'refused', message: translate(key) });
  });

  it('opens an encrypted file on another installation with the password only', async () => {
    await setUpVault(PASS, false);
    const sealed = await sealExport(plainText);
    freshStorage();
    const wrong = await importDossier(source(sealed), { place: 'home', questions: questions({ password: 'faux' }) });
    expect(wrong).toMatchObject({ kind: 'refused', message: translate('accueil.restaurer.echec', { detail: translate('imports.err.motDePasse') }) });
    const q = questions({ password: PASS });
    const right = await importDossier(source(sealed), { place: 'workspace', questions: q });
    expect(right.kind).toBe('imported');
    expect(q.asked).toEqual([translate('imports.motDePasse')]);
  });

  it('opens files of its own vault without asking, even after the passphrase changed', async () => {
    await setUpVault(PASS, false);
    const sealed = await sealExport(plainText);
    lockVault();
    expect(await unlockVault(PASS)).toBe(true);
    const q = questions();
    expect((await importDossier(source(sealed), { place: 'workspace', questions: q })).kind).toBe('imported');
    expect(q.asked).toEqual([]);
  });
});

describe('tampering', () => {
  it('refuses an envelope with any byte of iv or data flipped, with the damaged-file message', async () => {
    await setUpVault(PASS, true);
    const envelope = JSON.parse(await sealExport(plainText));
    lockVault();
    const iv = base64ToBytes(envelope.iv);
    const data = base64ToBytes(envelope.data);
    await fc.assert(
      fc.asyncProperty(
        fc.constantFrom('iv', 'data'),
        fc.nat(),
        fc.integer({ min: 1, max: 255 }),
        async (field, position, mask) => {
          const bytes = new Uint8Array(field === 'iv' ? iv : data);
          bytes[position % bytes.length] ^= mask;
          const tampered = { ...envelope, [field]: bytesToBase64(bytes) };
          const outcome = await importDossier(source(JSON.stringify(tampered)), { place: 'workspace', questions: questions({ password: PASS }) });
          const reason = translate('imports.err.fichierChiffreAbime');
          expect(outcome).toEqual({ kind: 'refused', message: translate('imports.echec', { motif: reason }), reason });
        },
      ),
      { numRuns: 40 },
    );
  });

  it('refuses tampering under the vault key too, then falls back to the password', async () => {
    await setUpVault(PASS, false);
    const envelope = JSON.parse(await sealExport(plainText));
    const data = base64ToBytes(envelope.data);
    data[data.length - 1] ^= 1;
    const q = questions({ password: PASS });
    const outcome = await importDossier(source(JSON.stringify({ ...envelope, data: bytesToBase64(data) })), { place: 'home', questions: q });
    expect(outcome).toMatchObject({ kind: 'refused', reason: translate('imports.err.fichierChiffreAbime') });
    expect(q.asked).toEqual([translate('accueil.restaurer.motDePasse')]);
  });
});

describe('each failure says what happened', () => {
  async function sealedElsewhere(): Promise<Record<string, unknown>> {
    await setUpVault(PASS, false);
    const envelope = JSON.parse(await sealExport(plainText));
    freshStorage();
    return envelope;
  }
  async function firstForm(): Promise<Record<string, unknown>> {
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const key = await deriveKey(PASS, salt, 2_000);
    return { vault: 1, kdf: { salt: bytesToBase64(salt), iterations: 2_000 }, ...(await encryptText(key, plainText)) };
  }
  const flipLast = (text: string) => {
    const bytes = base64ToBytes(text);
    bytes[bytes.length - 1] ^= 1;
    return bytesToBase64(bytes);
  };

  it.each([
    ['a wrong password', async () => sealedElsewhere(), 'faux', 'imports.err.motDePasse'],
    ['a damaged encrypted file', async () => {
      const e = await sealedElsewhere();
      return { ...e, data: flipLast(e.data as string) };
    }, PASS, 'imports.err.fichierChiffreAbime'],
    ['an encrypted file with a bad iteration count', async () => ({ ...(await sealedElsewhere()), kdf: { iterations: 0 } }), PASS, 'imports.err.fichierChiffreAbime'],
    ['an encrypted file without its key entry', async () => ({ ...(await sealedElsewhere()), password: 'rien' }), PASS, 'imports.err.fichierChiffreAbime'],
    ['a wrong password on a first-form file', firstForm, 'faux', 'coffre.err.dechiffrement'],
  ])('%s', async (_case, make, password, key) => {
    const text = JSON.stringify(await make());
    for (const place of ['workspace', 'home'] as const) {
      const outcome = await importDossier(source(text), { place, questions: questions({ password }) });
      const detail = translate(key);
      const message = place === 'workspace' ? translate('imports.echec', { motif: detail }) : translate('accueil.restaurer.echec', { detail });
      expect(outcome).toEqual({ kind: 'refused', message, reason: detail });
    }
  });

  it.each([null, ''])('says nothing when the password prompt is cancelled (%j)', async (password) => {
    const text = JSON.stringify(await sealedElsewhere());
    for (const place of ['workspace', 'home'] as const) {
      expect(await importDossier(source(text), { place, questions: questions({ password }) })).toEqual({ kind: 'cancelled' });
    }
  });

  it('says an encrypted file of a newer kind needs a newer program, asking nothing', async () => {
    const q = questions({ password: PASS });
    const outcome = await importDossier(source(JSON.stringify({ app: 'vididezida', vault: 3, data: 'xyz' })), { place: 'workspace', questions: q });
    const reason = translate('imports.err.chiffrementInconnu', { version: '3' });
    expect(outcome).toEqual({ kind: 'refused', message: translate('imports.echec', { motif: reason }), reason });
    expect(q.asked).toEqual([]);
  });

  it('validates before the checksum: an invalid file whose checksum is wrong is refused without a question', async () => {
    const bad = JSON.parse(plainText);
    bad.nodes[0].position = null;
    const q = questions({ confirm: true });
    const outcome = await importDossier(source(JSON.stringify(bad)), { place: 'workspace', questions: q });
    expect(outcome).toMatchObject({ kind: 'refused' });
    expect(q.asked).toEqual([]);
  });

  it('hands a chosen file whole to the reader', async () => {
    const read = vi.fn(inPlaceReaderForTest.read);
    const file = new Blob([plainText], { type: 'application/json' });
    const outcome = await importDossier(file, { place: 'home', questions: questions(), reader: { read } });
    expect(outcome).toMatchObject({ kind: 'imported' });
    expect(read.mock.calls[0][0]).toBe(file);
  });
});
