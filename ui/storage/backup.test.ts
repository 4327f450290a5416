import { beforeEach, describe, expect, it, vi } from 'vitest';
import { translate } from '../i18n/index.ts';
import { createPatientNode, createPersonNode } from '../model/factories.ts';
import type { HostFolder } from '../platform/host-files.ts';
import type { WritableFolderHandle } from '../platform/browser-folder.ts';
import { decideBackupBadge, BADGE_COLOURS } from './backup-badge.ts';
import { backupFileName, isBackupFileName } from './backup-file-name.ts';
import { createBackupScheduler } from './backup-scheduler.ts';
import {
  backupSupported,
  chooseBackupFolder,
  disableBackup,
  folderNameOf,
  backupFileNameFor,
  readBackupState,
  reauthorizeBackupFolder,
  runBackup,
  writeBackup,
} from './backup.ts';
import { writeDossierFile } from './dossier-export.ts';
import { exportReminderDue } from './export-reminder.ts';
import type { FileHost } from './file-host.ts';
import { getSetting, setSetting } from './settings.ts';
import { freshStorage } from './test-support.ts';
import { lockVault, setUpVault } from './vault.ts';
import type { PatientRecord } from './patient-record.ts';

beforeEach(() => {
  freshStorage();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

/** A host whose folder checks and writes are recorded; `desktop` chooses native paths or handles. */
function fakeHost(options: { desktop?: boolean; supported?: boolean; check?: 'ready' | 'off' | 'needs-permission'; chosen?: HostFolder | null; chooseError?: Error } = {}) {
  const writes: { folder: HostFolder; name: string; text: string }[] = [];
  const removed: string[] = [];
  const saved: { name: string; text: string }[] = [];
  const alerts: string[] = [];
  const host: FileHost & { writes: typeof writes; saved: typeof saved; alerts: string[]; removed: string[] } = {
    writes,
    removed,
    saved,
    alerts,
    isDesktopShell: () => options.desktop ?? true,
    saveDossierFile: async (name, text) => {
      saved.push({ name, text });
      return true;
    },
    backupFolderAvailable: () => options.supported ?? true,
    chooseFolder: async () => {
      if (options.chooseError) throw options.chooseError;
      return options.chosen === undefined ? { nativePath: '/home/praticien/Sauvegardes/' } : options.chosen;
    },
    checkFolder: async () => options.check ?? 'ready',
    requestFolderPermission: async () => 'granted',
    writeFileInFolder: async (folder, name, text) => {
      writes.push({ folder, name, text });
    },
    removeFileInFolder: async (_folder, name) => {
      removed.push(name);
    },
    alert: (message) => alerts.push(message),
  };
  return host;
}

function handle(name: string): WritableFolderHandle {
  return { kind: 'directory', name } as unknown as WritableFolderHandle;
}

describe('backup file names', () => {
  it.each([
    [{ id: 'patient-1700000000000-k3x9q2', firstName: 'Hélène', lastName: 'Nuñez-Gómez' }, 'vididezida-helene-nunez-gomez-k3x9q2.json'],
    [{ id: 'patient-1-ab', firstName: '  Ïda  ', lastName: 'São   Tomé' }, 'vididezida-ida-sao-tome-ent1ab.json'],
    [{ id: 'patient-17-zz9', firstName: '', lastName: '' }, 'vididezida-sans-nom-t17zz9.json'],
    [{ id: '---', firstName: '日本', lastName: '' }, 'vididezida-sans-nom-x.json'],
    [{ id: 'abc', firstName: 'Ñandú', lastName: '~Ørsted' }, 'vididezida-nandu-rsted-abc.json'],
  ])('the named form of earlier versions for %j was %s', (record, name) => {
    expect(backupFileName(record)).toBe(name);
  });

  it.each([
    [{ nativePath: '/home/a/Sauvegardes/' }, 'Sauvegardes'],
    [{ nativePath: 'C:\\Users\\a\\Dossiers' }, 'Dossiers'],
    [{ nativePath: '/' }, '/'],
    [handle('Cabinet'), 'Cabinet'],
  ])('folder name of %j is %s', (folder, name) => {
    expect(folderNameOf(folder as HostFolder)).toBe(name);
  });
});

describe('backup state', () => {
  it('is unsupported without a shell or directory picker', async () => {
    const host = fakeHost({ supported: false });
    expect(backupSupported(host)).toBe(false);
    expect(await readBackupState(host)).toEqual({ state: 'unsupported', handle: null, folderName: '' });
  });

  it('is off with no folder, ready once chosen, and keeps a vanished native folder stored', async () => {
    expect((await readBackupState(fakeHost())).state).toBe('off');
    const chosen = await chooseBackupFolder(fakeHost());
    expect(chosen).toEqual({ state: 'ready', handle: { nativePath: '/home/praticien/Sauvegardes/' }, folderName: 'Sauvegardes' });
    expect(await getSetting('auto-backup-directory-handle')).toEqual({ nativePath: '/home/praticien/Sauvegardes/' });
    expect((await readBackupState(fakeHost({ check: 'off' }))).state).toBe('off');
    expect(await getSetting('auto-backup-directory-handle')).toBeDefined();
    expect((await readBackupState(fakeHost())).state).toBe('ready');
  });

  it('keeps the previous state when the choice is cancelled or fails', async () => {
    expect((await chooseBackupFolder(fakeHost({ chosen: null }))).state).toBe('off');
    expect(console.error).not.toHaveBeenCalled();
    expect((await chooseBackupFolder(fakeHost({ chooseError: new Error('refus') }))).state).toBe('off');
    expect(console.error).toHaveBeenCalledWith('Activation de la sauvegarde automatique impossible :', expect.any(Error));
  });

  it('re-authorises a browser folder, leaves a native folder alone', async () => {
    await setSetting('auto-backup-directory-handle', { kind: 'directory', name: 'Cabinet' });
    const host = fakeHost({ desktop: false, check: 'needs-permission' });
    expect((await readBackupState(host)).state).toBe('needs-permission');
    expect(await reauthorizeBackupFolder(host)).toMatchObject({ state: 'ready', folderName: 'Cabinet' });
    host.requestFolderPermission = async () => 'denied';
    expect((await reauthorizeBackupFolder(host)).state).toBe('needs-permission');
    host.requestFolderPermission = async () => {
      throw new Error('sans geste');
    };
    expect((await reauthorizeBackupFolder(host)).state).toBe('needs-permission');
    await setSetting('auto-backup-directory-handle', { nativePath: '/x' });
    const native = fakeHost({ check: 'off' });
    native.requestFolderPermission = vi.fn();
    expect((await reauthorizeBackupFolder(native)).state).toBe('off');
    expect(native.requestFolderPermission).not.toHaveBeenCalled();
  });

  it('disables by deleting the setting', async () => {
    await chooseBackupFolder(fakeHost());
    expect(await disableBackup()).toEqual({ state: 'off', handle: null, folderName: '' });
    expect(await getSetting('auto-backup-directory-handle')).toBeUndefined();
  });
});

describe('writing backups', () => {
  const record = { id: 'patient-5-abcdef', firstName: 'Léa', lastName: 'Roy' };

  it('writes only when ready, under the dossier file name', async () => {
    const host = fakeHost();
    expect(await writeBackup(record, 'texte', host)).toBe(false);
    await chooseBackupFolder(host);
    expect(await writeBackup(record, 'texte', host)).toBe(true);
    const name = await backupFileNameFor(record.id);
    expect(host.writes).toEqual([{ folder: { nativePath: '/home/praticien/Sauvegardes/' }, name, text: 'texte' }]);
    host.writeFileInFolder = async () => {
      throw new Error('disque plein');
    };
    expect(await writeBackup(record, 'texte', host)).toBe(false);
    expect(console.error).toHaveBeenCalledWith('Écriture de la sauvegarde automatique impossible :', expect.any(Error));
  });

  it('writes the encrypted envelope while the vault is open, and nothing while it is locked', async () => {
    const host = fakeHost();
    await chooseBackupFolder(host);
    await setUpVault('Phrase de passe 2025', false);
    const full = { ...record, birthDate: '', createdAt: '', updatedAt: '', nodes: [createPatientNode('Léa', 'Roy', '')], edges: [], nextId: 2 } as PatientRecord;
    expect(await runBackup(full, full, host)).toBe(true);
    const written = JSON.parse(host.writes[0].text);
    expect(written).toMatchObject({ app: 'vididezida', vault: 2 });
    expect(host.writes[0].text).not.toContain('Léa');
    lockVault();
    expect(await runBackup(full, full, host)).toBe(false);
    expect(host.writes).toHaveLength(1);
  });
});

describe('backup file names without patient names', () => {
  const host = () => fakeHost();
  const anne = { id: 'patient-1700000000000-k3x9q2', firstName: 'Anne', lastName: 'Durand' };

  it('gives each dossier one stable name made of the product name and a random tail, kept over renames', async () => {
    const h = host();
    await chooseBackupFolder(h);
    await writeBackup(anne, 'un', h);
    await writeBackup({ ...anne, firstName: 'Annie', lastName: 'Martin' }, 'deux', h);
    await writeBackup({ id: 'patient-2', firstName: 'Bruno', lastName: 'Roy' }, 'trois', h);
    const [first, renamed, other] = h.writes.map((w) => w.name);
    expect(isBackupFileName(first)).toBe(true);
    expect(renamed).toBe(first);
    expect(other).not.toBe(first);
    for (const name of [first, other]) expect(name).toMatch(/^vididezida-[0-9a-z]{16}\.json$/);
    expect(h.writes.map((w) => w.name).join(' ')).not.toMatch(/anne|annie|durand|martin|bruno|roy/i);
    expect(await backupFileNameFor(anne.id)).toBe(first);
  });

  it('replaces the named file of earlier versions once the new one is written, and only once', async () => {
    const h = host();
    await chooseBackupFolder(h);
    await writeBackup(anne, 'un', h);
    await writeBackup(anne, 'deux', h);
    expect(h.removed).toEqual(['vididezida-anne-durand-k3x9q2.json']);
  });

  it('tries the removal again at the next backup when it failed, and never removes before writing', async () => {
    const h = host();
    await chooseBackupFolder(h);
    const order: string[] = [];
    h.writeFileInFolder = async (_f, name) => void order.push(`write ${name}`);
    h.removeFileInFolder = async () => {
      order.push('remove');
      throw new Error('dossier hors ligne');
    };
    expect(await writeBackup(anne, 'un', h)).toBe(true);
    h.removeFileInFolder = async () => void order.push('remove');
    await writeBackup(anne, 'deux', h);
    await writeBackup(anne, 'trois', h);
    expect(order.map((o) => o.split(' ')[0])).toEqual(['write', 'remove', 'write', 'remove', 'write']);
  });

  it('draws a new name in place of a stored value that is not one of its names', async () => {
    await setSetting('fichier-sauvegarde:patient-9', { fichier: '../../.bashrc', ancienRetire: true });
    expect(isBackupFileName(await backupFileNameFor('patient-9'))).toBe(true);
  });
});

describe('writing dossier files', () => {
  it('offers the plain text with no vault and refuses while locked, writing nothing', async () => {
    const host = fakeHost({ desktop: false });
    expect(await writeDossierFile('{"a":1}', 'vididezida-2025-01-01.json', host)).toBe(true);
    expect(host.saved).toEqual([{ name: 'vididezida-2025-01-01.json', text: '{"a":1}' }]);
    await setUpVault('Phrase de passe 2025', false);
    lockVault();
    await expect(writeDossierFile('{"a":1}', 'x.json', host)).rejects.toThrow(translate('coffre.err.exportVerrouille'));
    expect(host.saved).toHaveLength(1);
  });

  it('reports a cancelled dialog as false and a failed native write with the alert', async () => {
    const host = fakeHost({ desktop: true });
    host.saveDossierFile = async () => false;
    expect(await writeDossierFile('{}', 'x.json', host)).toBe(false);
    host.saveDossierFile = async () => {
      throw new Error('droits');
    };
    expect(await writeDossierFile('{}', 'x.json', host)).toBe(false);
    expect(host.alerts).toEqual([translate('canevas.err.enregistrement')]);
    expect(console.error).toHaveBeenCalledWith('Enregistrement natif impossible :', expect.any(Error));
  });
});

describe('backup scheduling', () => {
  function manualTimers() {
    let next: (() => void) | null = null;
    let armed = 0;
    return {
      timers: {
        setTimeout: (run: () => void) => {
          next = run;
          return ++armed;
        },
        clearTimeout: () => {
          next = null;
        },
      },
      fire: () => next?.(),
      pending: () => next !== null,
    };
  }

  it('makes one write of the latest state for twenty edits within the delay', async () => {
    const clock = manualTimers();
    const runs: number[] = [];
    const scheduler = createBackupScheduler(() => undefined, clock.timers);
    for (let i = 0; i < 20; i++) scheduler.schedule(async () => (runs.push(i), true));
    clock.fire();
    await Promise.resolve();
    expect(runs).toEqual([19]);
  });

  it('flushes a pending backup at once, and cancel forgets it', async () => {
    const clock = manualTimers();
    const runs: string[] = [];
    const scheduler = createBackupScheduler(() => undefined, clock.timers);
    scheduler.schedule(async () => (runs.push('a'), true));
    await scheduler.flush();
    expect(runs).toEqual(['a']);
    expect(clock.pending()).toBe(false);
    await scheduler.flush();
    expect(runs).toEqual(['a']);
    scheduler.schedule(async () => (runs.push('b'), true));
    scheduler.cancel();
    clock.fire();
    await scheduler.flush();
    expect(runs).toEqual(['a']);
  });

  it.each([
    ['answers false', async () => false],
    ['throws', async () => Promise.reject(new Error('x'))],
  ])('calls onFailure when the write %s', async (_case, task) => {
    const onFailure = vi.fn();
    const scheduler = createBackupScheduler(onFailure, manualTimers().timers);
    scheduler.schedule(task);
    await scheduler.flush();
    expect(onFailure).toHaveBeenCalledOnce();
  });
});

describe('export reminder', () => {
  const now = new Date('2025-06-15T12:00:00.000Z');
  it.each([
    [1, undefined, false],
    [2, undefined, true],
    [2, '2025-06-01T12:00:00.001Z', false],
    [2, '2025-06-01T12:00:00.000Z', true],
    [5, '2025-06-14T00:00:00.000Z', false],
    [5, 'illisible', true],
  ])('with %i nodes and last export %s: %s', (nodes, last, due) => {
    expect(exportReminderDue(nodes, last, now)).toBe(due);
  });
});

describe('backup badge', () => {
  const base = { saveFailed: false, backupState: 'off' as const, reminderDue: false, exportedBefore: false };
  it.each([
    [{ ...base, saveFailed: true, backupState: 'needs-permission' as const }, 'danger', 'pastille.panne', 'export'],
    [{ ...base, backupState: 'needs-permission' as const, reminderDue: true }, 'warn', 'pastille.pause', 'reauthorize'],
    [{ ...base, reminderDue: true }, 'warn', 'pastille.aFaire', 'export'],
    [{ ...base, backupState: 'ready' as const, reminderDue: true }, 'ok', 'pastille.active', 'export'],
    [{ ...base, backupState: 'unsupported' as const }, 'neutral', 'pastille.locales', 'export'],
  ])('decides %j', (input, tone, labelKey, action) => {
    const badge = decideBackupBadge(input);
    expect(badge).toMatchObject({ tone, label: translate(labelKey), action, colours: BADGE_COLOURS[tone as keyof typeof BADGE_COLOURS] });
  });

  it('words the reminder by whether the dossier was exported before', () => {
    const never = decideBackupBadge({ ...base, reminderDue: true });
    expect(never.detail).toBe(`${translate('pastille.aFaire.jamais')} ${translate('pastille.aFaire.suite')}`);
    const before = decideBackupBadge({ ...base, reminderDue: true, exportedBefore: true });
    expect(before.detail).toBe(`Dernier export il y a plus de 14 jours. ${translate('pastille.aFaire.suite')}`);
    expect(before.actionLabel).toBe(translate('pastille.aFaire.action'));
    expect(decideBackupBadge({ ...base, backupState: 'needs-permission' }).actionLabel).toBe(translate('pastille.reactiver'));
  });

  it('uses the tone colours', () => {
    expect(BADGE_COLOURS.warn).toEqual({ dot: '#E0A758', text: '#8A5A16', border: '#EFD9B4' });
    expect(BADGE_COLOURS.danger).toEqual({ dot: '#c46b6b', text: '#9b2c2c', border: '#EFC9C9' });
  });
});
