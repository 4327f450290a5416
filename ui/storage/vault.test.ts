import { beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index.ts';
import { bytesToBase64 } from './base64.ts';
import { deriveKey, encryptText, PBKDF2_ITERATIONS } from './cipher.ts';
import { PATIENTS_STORE, writeTo } from './database.ts';
import { openEnvelope, sealExport } from './envelope.ts';
import { createPatient, getAllPatients, getPatient, listPatients, savePatient } from './patient-store.ts';
import type { PatientRecord } from './patient-record.ts';
import { generateRecoveryCode, normalizeRecoveryCode, RECOVERY_ALPHABET } from './recovery-code.ts';
import { openSealedRecord, sealRecord } from './record-seal.ts';
import { getSetting, setSetting } from './settings.ts';
import { freshStorage, rawEntries, TEST_ITERATIONS } from './test-support.ts';
import {
  changePassphrase,
  hasRecoveryCode,
  isLocked,
  isUnlocked,
  lockVault,
  newRecoveryCode,
  readVaultConfig,
  recoverWithCode,
  removeRecoveryCode,
  setUpVault,
  testRecoveryCode,
  unlockVault,
  vaultExists,
} from './vault.ts';
import { LEGACY_VERIFIER_TEXT, type VaultConfigV2 } from './vault-config.ts';
import { configureVaultParameters } from './vault-session.ts';

const PASS = 'Cheval-Agrafe-Pile-9';

beforeEach(() => {
  freshStorage();
});

function isSealed(entry: Record<string, unknown>): boolean {
  return Object.keys(entry).sort().join() === 'data,id,iv,updatedAt,vault' && entry.vault === 1;
}

describe('recovery code', () => {
  it('draws 30 alphabet characters from the low five bits of each random byte, in groups of five', () => {
    const bytes = Uint8Array.from({ length: 30 }, (_, i) => i * 37 + 224);
    const code = generateRecoveryCode(() => new Uint8Array(bytes));
    expect(code).toMatch(/^([0-9A-HJKMNP-TV-Z]{5}-){5}[0-9A-HJKMNP-TV-Z]{5}$/);
    expect(code.replace(/-/g, '')).toBe([...bytes].map((b) => RECOVERY_ALPHABET[b & 31]).join(''));
  });

  it.each([
    ['abcde-fghjk', 'ABCDEFGHJK'],
    ['o0 il 1', '00111'],
    ['  a b\tc—d ', 'ABCD'],
    ['uuu', ''],
    [12345, '12345'],
  ])('normalises %j to %j', (typed, expected) => {
    expect(normalizeRecoveryCode(typed)).toBe(expected);
  });
});

describe('set-up and unlock', () => {
  it('stores a version-2 configuration with 600,000 iterations and opens with the real cost', async () => {
    configureVaultParameters({ iterations: PBKDF2_ITERATIONS });
    const code = await setUpVault(PASS, true);
    const config = (await readVaultConfig()) as VaultConfigV2;
    expect(config).toMatchObject({ version: 2, iterations: 600_000 });
    expect(config.password.salt).toHaveLength(24);
    expect(config.password.wrapped.iv).toHaveLength(16);
    expect(config.recovery).not.toBeNull();
    lockVault();
    expect(await unlockVault(PASS)).toBe(true);
    expect(await testRecoveryCode(code as string)).toBe(true);
  }, 60_000);

  it('re-seals every existing record with updatedAt set to the set-up time', async () => {
    const a = await createPatient('Alice', 'Marqueur', '');
    const b = await createPatient('Bruno', 'Marqueur', '');
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date('2031-05-05T05:05:05.005Z'));
    try {
      expect(await setUpVault(PASS, false)).toBeNull();
    } finally {
      vi.useRealTimers();
    }
    const entries = await rawEntries();
    expect(entries).toHaveLength(2);
    for (const entry of entries) {
      expect(isSealed(entry)).toBe(true);
      expect(entry.updatedAt).toBe('2031-05-05T05:05:05.005Z');
      expect(JSON.stringify(entry)).not.toContain('Marqueur');
    }
    expect((await getPatient(a.id))?.firstName).toBe('Alice');
    expect((await getPatient(b.id))?.firstName).toBe('Bruno');
  });

  it('stores a configuration and records that plain Web Crypto opens as documented, with a key that cannot be exported', async () => {
    await setUpVault(PASS, false);
    const record = await createPatient('Inès', 'Œuvre', '1980');
    const config = (await getSetting('vault-config')) as VaultConfigV2;
    expect(Object.keys(config)).toEqual(['version', 'iterations', 'password', 'recovery']);
    expect(Object.keys(config.password)).toEqual(['salt', 'wrapped']);
    expect(Object.keys(config.password.wrapped)).toEqual(['iv', 'data']);
    const bytes = (text: string) => Uint8Array.from(atob(text), (ch) => ch.charCodeAt(0));
    const material = await crypto.subtle.importKey('raw', new TextEncoder().encode(PASS), 'PBKDF2', false, ['deriveKey']);
    const derived = await crypto.subtle.deriveKey(
      { name: 'PBKDF2', hash: 'SHA-256', salt: bytes(config.password.salt), iterations: config.iterations },
      material,
      { name: 'AES-GCM', length: 256 },
      false,
      ['decrypt'],
    );
    const open = async (key: CryptoKey, item: { iv: string; data: string }) =>
      new TextDecoder().decode(await crypto.subtle.decrypt({ name: 'AES-GCM', iv: bytes(item.iv) }, key, bytes(item.data)));
    const masterText = await open(derived, config.password.wrapped);
    expect(masterText).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    const master = await crypto.subtle.importKey('raw', bytes(masterText), 'AES-GCM', false, ['decrypt']);
    const [entry] = (await rawEntries()) as unknown as { iv: string; data: string }[];
    expect(bytes(entry.iv)).toHaveLength(12);
    expect(JSON.parse(await open(master, entry))).toEqual(record);
    const { sessionKey } = await import('./vault-session.ts');
    await expect(crypto.subtle.exportKey('raw', sessionKey() as CryptoKey)).rejects.toThrow();
  });

  it('refuses a second set-up, which would leave the records sealed under the first key unreadable', async () => {
    await setUpVault(PASS, false);
    const record = await createPatient('Alice', 'Marqueur', '');
    lockVault();
    await expect(setUpVault('un autre mot de passe', false)).rejects.toThrow(translate('coffre.err.dejaEnPlace'));
    expect(await unlockVault(PASS)).toBe(true);
    expect((await getPatient(record.id))?.firstName).toBe('Alice');
  });

  it('refuses a set-up when the configuration cannot be read, leaving the existing vault in place', async () => {
    await setUpVault(PASS, false);
    lockVault();
    const get = IDBObjectStore.prototype.get;
    const spy = vi.spyOn(IDBObjectStore.prototype, 'get').mockImplementation(function (this: IDBObjectStore, query) {
      if (this.name === 'settings') throw new DOMException('lecture impossible', 'UnknownError');
      return get.call(this, query);
    });
    try {
      await expect(setUpVault('un autre mot de passe', false)).rejects.toThrow();
    } finally {
      spy.mockRestore();
    }
    expect(await unlockVault(PASS)).toBe(true);
  });

  it('unlocks with the right passphrase only, without raising for a wrong one', async () => {
    await setUpVault(PASS, false);
    const record = await createPatient('Z', 'Y', '');
    lockVault();
    expect(isLocked()).toBe(true);
    expect(isUnlocked()).toBe(false);
    expect(await unlockVault('cheval-agrafe-pile-9')).toBe(false);
    expect(await unlockVault('')).toBe(false);
    expect(isLocked()).toBe(true);
    expect(await unlockVault(PASS)).toBe(true);
    expect(isUnlocked()).toBe(true);
    expect(isLocked()).toBe(false);
    expect((await getPatient(record.id))?.firstName).toBe('Z');
  });

  it('answers false when no vault exists', async () => {
    expect(await vaultExists()).toBe(false);
    expect(await unlockVault(PASS)).toBe(false);
    expect(await changePassphrase(PASS, 'autre phrase')).toBe(false);
    expect(await newRecoveryCode(PASS)).toBeNull();
    expect(isLocked()).toBe(false);
  });

  it('writes the configuration with the strict durability hint', async () => {
    const transaction = vi.spyOn(IDBDatabase.prototype, 'transaction');
    try {
      await setUpVault(PASS, false);
      const configWrites = transaction.mock.calls.filter(([store, mode]) => store === 'settings' && mode === 'readwrite');
      expect(configWrites.length).toBeGreaterThan(0);
      for (const call of configWrites) expect(call[2]).toEqual({ durability: 'strict' });
    } finally {
      transaction.mockRestore();
    }
  });
});

describe('records while locked', () => {
  it.each([
    ['creating', () => createPatient('Nouveau', 'Dossier', '')],
    ['saving', async () => savePatient((await rawEntries())[0] as unknown as PatientRecord)],
  ])('refuses %s and leaves the store unchanged', async (_case, write) => {
    await setUpVault(PASS, false);
    await createPatient('Existant', 'Un', '');
    lockVault();
    const before = await rawEntries();
    await expect(write()).rejects.toThrow(translate('coffre.err.ecritureVerrouillee'));
    expect(await rawEntries()).toEqual(before);
  });

  it('refuses a write even before anything has looked at the vault in this session', async () => {
    await setUpVault(PASS, false);
    lockVault();
    const record = { id: 'patient-1-x', updatedAt: 'now' } as PatientRecord;
    await expect(sealRecord(record)).rejects.toThrow(translate('coffre.err.ecritureVerrouillee'));
  });

  it.each([
    ['a record', () => createPatient('Clair', 'Jamais', ''), 'coffre.err.ecritureVerrouillee'],
    ['an export', () => sealExport('{"firstName":"Clair"}'), 'coffre.err.exportVerrouille'],
  ])('refuses %s when the configuration cannot be read, instead of taking it for "no vault"', async (_case, write, key) => {
    await setUpVault(PASS, false);
    lockVault();
    const get = IDBObjectStore.prototype.get;
    const spy = vi.spyOn(IDBObjectStore.prototype, 'get').mockImplementation(function (this: IDBObjectStore, query) {
      if (this.name === 'settings') throw new DOMException('lecture impossible', 'UnknownError');
      return get.call(this, query);
    });
    try {
      await expect(write()).rejects.toThrow();
      expect(await rawEntries()).toEqual([]);
    } finally {
      spy.mockRestore();
    }
    await expect(write()).rejects.toThrow(translate(key));
  });

  it('refuses to open a sealed record, lists it unreadable, and returns plain entries as they are', async () => {
    await setUpVault(PASS, false);
    const sealed = await sealRecord({ id: 'patient-1-x', updatedAt: 'u' } as PatientRecord);
    lockVault();
    await expect(openSealedRecord(sealed)).rejects.toThrow(translate('coffre.err.dossierChiffre'));
    const plain = { id: 'patient-2-y', updatedAt: 'u' } as PatientRecord;
    expect(await openSealedRecord(plain)).toBe(plain);
  });
});

describe('passphrase and recovery', () => {
  it('changes the passphrase without re-encrypting records, and old exports still open while unlocked', async () => {
    await setUpVault(PASS, false);
    const record = await createPatient('A', 'B', '');
    const before = await rawEntries();
    const oldExport = JSON.parse(await sealExport('{"version":6,"nodes":[],"edges":[]}'));
    expect(await changePassphrase('faux', 'Nouvelle phrase 42')).toBe(false);
    expect(await changePassphrase(PASS, 'Nouvelle phrase 42')).toBe(true);
    expect(await rawEntries()).toEqual(before);
    const ask = vi.fn(async () => 'nothing');
    expect(await openEnvelope(oldExport, ask)).toEqual({ version: 6, nodes: [], edges: [] });
    expect(ask).not.toHaveBeenCalled();
    lockVault();
    // Elsewhere (no key in memory) the old file needs the old passphrase.
    await expect(openEnvelope(oldExport, async () => 'Nouvelle phrase 42')).rejects.toThrow(translate('coffre.err.dechiffrement'));
    expect(await openEnvelope(oldExport, async () => PASS)).toEqual({ version: 6, nodes: [], edges: [] });
    expect(await unlockVault(PASS)).toBe(false);
    expect(await unlockVault('Nouvelle phrase 42')).toBe(true);
    expect((await getPatient(record.id))?.firstName).toBe('A');
  });

  it('accepts the code typed in lower case, with spaces, and with O, I and L', async () => {
    // A code full of 0 and 1 shows the O/I/L reading.
    configureVaultParameters({ random: (n) => Uint8Array.from({ length: n }, (_, i) => (i % 3 === 0 ? 0 : i % 3 === 1 ? 1 : 10 + i)) });
    const code = (await setUpVault(PASS, true)) as string;
    configureVaultParameters({ random: (n) => crypto.getRandomValues(new Uint8Array(n)) });
    expect(code).toContain('0');
    expect(code).toContain('1');
    const typed = [
      code,
      code.toLowerCase(),
      code.replace(/-/g, ' '),
      code.replace(/0/g, 'O').replace(/1/g, 'I'),
      code.replace(/1/g, 'l').toLowerCase().replace(/-/g, '  '),
    ];
    for (const variant of typed) expect(await testRecoveryCode(variant)).toBe(true);
    expect(await testRecoveryCode(code.replace(/^./, (c) => (c === 'Z' ? 'Y' : 'Z')))).toBe(false);
    lockVault();
    expect(await recoverWithCode(typed[4], 'Phrase neuve 2031')).toBe(true);
    expect(isUnlocked()).toBe(true);
    lockVault();
    expect(await unlockVault('Phrase neuve 2031')).toBe(true);
    expect(await hasRecoveryCode()).toBe(true);
  });

  it('regenerating the code makes the previous one fail', async () => {
    const first = (await setUpVault(PASS, true)) as string;
    expect(await newRecoveryCode('mauvaise')).toBeNull();
    const second = (await newRecoveryCode(PASS)) as string;
    expect(second).not.toBe(first);
    expect(await testRecoveryCode(first)).toBe(false);
    expect(await testRecoveryCode(second)).toBe(true);
    lockVault();
    expect(await recoverWithCode(first, 'peu importe 123')).toBe(false);
  });

  it('removes the recovery code without a passphrase', async () => {
    const code = (await setUpVault(PASS, true)) as string;
    expect(await removeRecoveryCode()).toBe(true);
    expect(await hasRecoveryCode()).toBe(false);
    expect(await testRecoveryCode(code)).toBe(false);
    expect(await removeRecoveryCode()).toBe(false);
    expect(await recoverWithCode(code, 'x')).toBe(false);
  });

  it('sets up without a recovery code', async () => {
    expect(await setUpVault(PASS, false)).toBeNull();
    expect(await hasRecoveryCode()).toBe(false);
    expect(((await getSetting('vault-config')) as VaultConfigV2).recovery).toBeNull();
  });
});

/** Builds a first-form vault by hand, with its records encrypted directly under the passphrase's key. */
async function firstFormVault(passphrase: string, records: PatientRecord[]): Promise<void> {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const key = await deriveKey(passphrase, salt, TEST_ITERATIONS);
  await setSetting('vault-config', { salt: bytesToBase64(salt), iterations: TEST_ITERATIONS, verifier: await encryptText(key, LEGACY_VERIFIER_TEXT) });
  for (const record of records) {
    const item = await encryptText(key, JSON.stringify(record));
    await writeTo(PATIENTS_STORE, (s) => s.put({ id: record.id, updatedAt: record.updatedAt, vault: 1, ...item }));
  }
}

function legacyRecord(i: number): PatientRecord {
  return { id: `patient-${i}-old`, firstName: `Ancien${i}`, lastName: 'X', birthDate: '', createdAt: 'c', updatedAt: `2020-01-0${i}T00:00:00.000Z`, nodes: [], edges: [], nextId: 2 };
}

describe('first configuration form', () => {
  it('converts on unlock: records move under a new master key and open afterwards', async () => {
    await firstFormVault(PASS, [legacyRecord(1), legacyRecord(2)]);
    expect(await unlockVault('mauvaise')).toBe(false);
    expect(await unlockVault(PASS)).toBe(true);
    const config = (await readVaultConfig()) as VaultConfigV2;
    expect(config).toMatchObject({ version: 2, recovery: null });
    expect(config.legacyKdf).toBeUndefined();
    lockVault();
    expect(await unlockVault(PASS)).toBe(true);
    expect((await getAllPatients()).map((r) => r.firstName).sort()).toEqual(['Ancien1', 'Ancien2']);
  });

  it('changing the passphrase of a first-form vault converts it first', async () => {
    await firstFormVault(PASS, [legacyRecord(1)]);
    expect(await changePassphrase(PASS, 'Autre phrase 77')).toBe(true);
    lockVault();
    expect(await unlockVault('Autre phrase 77')).toBe(true);
    expect((await getAllPatients())[0].firstName).toBe('Ancien1');
  });
});

describe('interrupted set-up and conversion', () => {
  /** Makes the k-th record write (counting from 1) fail, as if the page were closed at that moment. */
  function interruptAfter(k: number) {
    const put = IDBObjectStore.prototype.put;
    let writes = 0;
    return vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      if (this.name === PATIENTS_STORE && ++writes > k) throw new DOMException('interrompu', 'AbortError');
      return put.apply(this, args as Parameters<typeof put>);
    });
  }

  it.each([0, 1, 3, 4])('set-up stopped after %i of 5 records: unlock seals and opens every record', async (k) => {
    for (let i = 0; i < 5; i++) await createPatient(`Nom${i}`, 'Interrompu', '');
    const spy = interruptAfter(k);
    await expect(setUpVault(PASS, false)).rejects.toThrow();
    spy.mockRestore();
    lockVault();
    expect((await rawEntries()).filter(isSealed)).toHaveLength(k);
    expect(await unlockVault(PASS)).toBe(true);
    const entries = await rawEntries();
    expect(entries).toHaveLength(5);
    expect(entries.every(isSealed)).toBe(true);
    expect((await getAllPatients()).map((r) => r.firstName).sort()).toEqual(['Nom0', 'Nom1', 'Nom2', 'Nom3', 'Nom4']);
  });

  it.each([0, 1, 2])('conversion stopped after %i of 3 records: the next unlock finishes it', async (k) => {
    await firstFormVault(PASS, [legacyRecord(1), legacyRecord(2), legacyRecord(3)]);
    const spy = interruptAfter(k);
    await expect(unlockVault(PASS)).rejects.toThrow();
    spy.mockRestore();
    lockVault();
    expect(await unlockVault(PASS)).toBe(true);
    expect(((await readVaultConfig()) as VaultConfigV2).legacyKdf).toBeUndefined();
    lockVault();
    expect(await unlockVault(PASS)).toBe(true);
    expect((await listPatients()).map((s) => ('firstName' in s ? s.firstName : 'illisible')).sort()).toEqual(['Ancien1', 'Ancien2', 'Ancien3']);
  });
});

describe('sealed records in the wrong entry', () => {
  it('refuses a record opened under another record’s entry, and lists that entry as unreadable', async () => {
    const anne = await createPatient('Anne', 'Durand', '');
    const bruno = await createPatient('Bruno', 'Roy', '');
    await setUpVault(PASS, false);
    const entries = await rawEntries();
    const anneEntry = entries.find((e) => e.id === anne.id)!;
    // Someone able to write the database puts Anne's sealed record under Bruno's entry.
    await writeTo(PATIENTS_STORE, (s) => s.put({ ...anneEntry, id: bruno.id }));
    await expect(getPatient(bruno.id)).rejects.toThrow(translate('coffre.err.dossierSubstitue'));
    expect((await getPatient(anne.id))?.firstName).toBe('Anne');
    const listed = await listPatients();
    expect(listed.find((s) => s.id === bruno.id)).toMatchObject({ illisible: true });
    await expect(getAllPatients()).rejects.toThrow(translate('coffre.err.dossierSubstitue'));
  });
});
