import fc from 'fast-check';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index.ts';
import type { HostFolder } from '../platform/host-files.ts';
import { chooseBackupFolder } from './backup.ts';
import { PATIENTS_STORE, SETTINGS_STORE } from './database.ts';
import { buildDossierFile } from './dossier-file.ts';
import { importDossier } from './dossier-import.ts';
import { openEnvelopeText, sealExport } from './envelope.ts';
import type { FileHost } from './file-host.ts';
import { createPatient, getAllPatients, getPatient, listPatients, savePatient } from './patient-store.ts';
import { freshStorage, rawEntries } from './test-support.ts';
import {
  changePassphrase,
  hasRecoveryCode,
  lockVault,
  readVaultConfig,
  recoverWithCode,
  removeRecoveryCode,
  setUpVault,
  testRecoveryCode,
  unlockVault,
} from './vault.ts';
import type { VaultConfigV2 } from './vault-config.ts';

const OLD = 'Ancienne-Phrase-Sure-1';
const NEW = 'Nouvelle-Phrase-Sure-2';

beforeEach(() => {
  freshStorage();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

function backupHost() {
  const writes: { name: string; text: string }[] = [];
  const host: FileHost = {
    isDesktopShell: () => true,
    saveDossierFile: async () => true,
    backupFolderAvailable: () => true,
    chooseFolder: async () => ({ nativePath: '/sauvegardes' }) as HostFolder,
    checkFolder: async () => 'ready',
    requestFolderPermission: async () => 'granted',
    writeFileInFolder: async (_folder, name, text) => void writes.push({ name, text }),
    alert: () => undefined,
  };
  return { host, writes };
}

async function vaultWithRecords(names: string[], withRecovery = true): Promise<string | null> {
  for (const name of names) await createPatient(name, 'Durand', '');
  return setUpVault(OLD, withRecovery);
}

/** An export of the record made now, as the file a backup or an export would hold. */
async function exportOf(id: string): Promise<Record<string, unknown>> {
  const record = (await getPatient(id))!;
  return JSON.parse(await sealExport(buildDossierFile(record, record)));
}

const config = async () => (await readVaultConfig()) as VaultConfigV2;

describe('replacing the encryption key', () => {
  it('with a passphrase change: older files open only with the old passphrase and give nothing written afterwards', async () => {
    await vaultWithRecords(['Anne', 'Bruno']);
    const [anne] = await getAllPatients();
    const before = await exportOf(anne.id);
    const codes: string[] = [];
    expect(await changePassphrase(OLD, NEW, { replaceKey: true, onRecoveryCode: (c) => codes.push(c) })).toBe(true);
    await savePatient({ ...anne, firstName: 'Annette' });
    const after = await exportOf(anne.id);
    lockVault();

    // The old file still opens with its own passphrase...
    expect(JSON.parse(await openEnvelopeText(before, () => OLD))).toMatchObject({ patientId: anne.id });
    // ...but the key it yields opens nothing written after the change, even dressed in the old file's entry.
    const dressed = { ...after, password: before.password };
    await expect(openEnvelopeText(dressed, () => OLD)).rejects.toMatchObject({ reason: 'damaged' });
    // Unlocked, the old file is no longer opened silently by the vault's key: it asks.
    expect(await unlockVault(NEW)).toBe(true);
    const asked: string[] = [];
    const outcome = await importDossier(
      { size: 1, text: async () => JSON.stringify(before) },
      { place: 'home', questions: { askPassword: async (m) => (asked.push(m), null), confirm: async () => true } },
    );
    expect(outcome).toEqual({ kind: 'cancelled' });
    expect(asked).toEqual([translate('accueil.restaurer.motDePasse')]);

    lockVault();
    expect(await unlockVault(OLD)).toBe(false);
    expect(await unlockVault(NEW)).toBe(true);
    expect((await getAllPatients()).map((r) => r.firstName).sort()).toEqual(['Annette', 'Bruno']);
    expect((await config()).replacedKey).toBeUndefined();
  });

  it('draws a new recovery code when the vault had one, and the old code stops working', async () => {
    const oldCode = (await vaultWithRecords(['Anne']))!;
    const codes: string[] = [];
    await changePassphrase(OLD, NEW, { replaceKey: true, onRecoveryCode: (c) => codes.push(c) });
    expect(codes).toHaveLength(1);
    expect(await testRecoveryCode(oldCode)).toBe(false);
    expect(await testRecoveryCode(codes[0])).toBe(true);
    lockVault();
    expect(await recoverWithCode(codes[0], 'Troisieme-Phrase-3')).toBe(true);
    expect((await getAllPatients()).map((r) => r.firstName)).toEqual(['Anne']);
  });

  it('leaves the vault without a recovery code rather than draw one nobody is shown', async () => {
    await vaultWithRecords(['Anne']);
    await changePassphrase(OLD, NEW, { replaceKey: true });
    expect(await hasRecoveryCode()).toBe(false);
  });

  it('writes every backup file again under the new key', async () => {
    await vaultWithRecords(['Anne', 'Bruno']);
    const { host, writes } = backupHost();
    await chooseBackupFolder(host);
    await changePassphrase(OLD, NEW, { replaceKey: true, host });
    lockVault();
    expect(writes).toHaveLength(2);
    for (const write of writes) {
      const envelope = JSON.parse(write.text);
      await expect(openEnvelopeText(envelope, () => OLD)).rejects.toMatchObject({ reason: 'wrong-password' });
      expect(JSON.parse(await openEnvelopeText({ ...envelope, iv: envelope.iv }, () => NEW))).toHaveProperty('nodes');
    }
  });

  it('is not done by default: the records stay as they were', async () => {
    await vaultWithRecords(['Anne', 'Bruno']);
    const before = await rawEntries();
    expect(await changePassphrase(OLD, NEW)).toBe(true);
    expect(await rawEntries()).toEqual(before);
  });

  it('with the removal of the recovery code, which then needs the passphrase', async () => {
    const code = (await vaultWithRecords(['Anne']))!;
    const [anne] = await getAllPatients();
    const before = await exportOf(anne.id);
    expect(await removeRecoveryCode({ replaceKey: true })).toBe(false);
    expect(await removeRecoveryCode({ replaceKey: true, passphrase: 'faux' })).toBe(false);
    expect(await hasRecoveryCode()).toBe(true);
    expect(await removeRecoveryCode({ replaceKey: true, passphrase: OLD })).toBe(true);
    expect(await hasRecoveryCode()).toBe(false);
    expect(await testRecoveryCode(code)).toBe(false);
    // The removed code's entry in an older file opens the old key only.
    const after = await exportOf(anne.id);
    lockVault();
    const normalised = code.replace(/-/g, '');
    const dressed = { ...after, password: before.recovery };
    await expect(openEnvelopeText(dressed, () => normalised)).rejects.toMatchObject({ reason: 'damaged' });
    expect(await unlockVault(OLD)).toBe(true);
    expect((await getAllPatients()).map((r) => r.firstName)).toEqual(['Anne']);
  });
});

describe('an interrupted replacement of the key', () => {
  /** Makes the k-th record write fail, and optionally the storing of the configuration, as a closed page would. */
  function interrupt(k: number, failConfigAt: number | null) {
    const put = IDBObjectStore.prototype.put;
    let records = 0;
    let configs = 0;
    return vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args) {
      if (this.name === PATIENTS_STORE && ++records > k) throw new DOMException('interrompu', 'AbortError');
      if (this.name === SETTINGS_STORE && args[1] === 'vault-config' && failConfigAt !== null && ++configs >= failConfigAt) {
        throw new DOMException('interrompu', 'AbortError');
      }
      return put.apply(this, args as Parameters<typeof put>);
    });
  }

  it('leaves every record readable, wherever it stopped', async () => {
    await fc.assert(
      fc.asyncProperty(fc.integer({ min: 0, max: 4 }), fc.constantFrom(null, 1, 2), async (k, failConfigAt) => {
        freshStorage();
        await vaultWithRecords(['Anne', 'Bruno', 'Chloé', 'Denis']);
        const spy = interrupt(k, failConfigAt);
        const finished = await changePassphrase(OLD, NEW, { replaceKey: true }).then(
          () => (k >= 4 && failConfigAt === null ? 'done' : 'maybe'),
          () => 'stopped',
        );
        spy.mockRestore();
        // The page reloads: nothing in memory.
        lockVault();
        const stored = await config();
        const passphrase = failConfigAt === 1 ? OLD : NEW;
        expect(await unlockVault(passphrase), `${k} ${failConfigAt} ${finished}`).toBe(true);
        expect((await listPatients()).map((s) => ('firstName' in s ? s.firstName : 'illisible')).sort()).toEqual(['Anne', 'Bruno', 'Chloé', 'Denis']);
        if (passphrase === NEW) {
          expect(stored.replacedKey !== undefined || finished === 'done' || k >= 4).toBe(true);
          expect((await config()).replacedKey).toBeUndefined();
          lockVault();
          expect(await unlockVault(OLD)).toBe(false);
        }
      }),
      { numRuns: 15 },
    );
  });
});
