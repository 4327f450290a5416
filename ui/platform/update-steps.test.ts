import { describe, expect, it } from 'vitest';
import { createShellClient } from './shell-bridge.ts';
import { createUpdateController, updateBusy, updateStatusLine, type UpdateState } from './update-steps.ts';
import { check, type OfferedUpdate } from './updater.ts';

function offer(version: string, install: () => Promise<void> = async () => {}): OfferedUpdate {
  return {
    version,
    currentVersion: '0.14.1',
    date: '2026-12-01',
    body: '',
    rawJson: {},
    download: async () => {},
    install: async () => {},
    downloadAndInstall: install,
    close: async () => {},
  };
}

function harness(found: () => Promise<OfferedUpdate | null>) {
  const journalled: [string, string][] = [];
  const controller = createUpdateController({
    loadUpdater: async () => ({ check: found }),
    journal: (type, message) => journalled.push([type, message]),
  });
  const seen: UpdateState[] = [];
  controller.subscribe(() => seen.push(controller.state()));
  return { controller, journalled, seen };
}

describe('update steps', () => {
  it('says there is nothing newer', async () => {
    const { controller, seen } = harness(async () => null);
    await controller.check();
    expect(seen.map((s) => s.step)).toEqual(['verification', 'aucune']);
    expect(updateStatusLine(controller.state())).toEqual({ text: 'Vous avez la dernière version.', colour: '#374151' });
  });

  it('offers a newer version, then installs it and forgets the offer', async () => {
    let installs = 0;
    const { controller, seen } = harness(async () => offer('0.15.0', async () => void installs++));
    await controller.check();
    expect(updateStatusLine(controller.state())?.text).toBe('Version 0.15.0 disponible.');
    await controller.install();
    expect(installs).toBe(1);
    expect(seen.map((s) => s.step)).toEqual(['verification', 'disponible', 'telechargement', 'installee']);
    expect(updateStatusLine(controller.state())).toEqual({
      text: "Mise à jour 0.15.0 installée — fermez et rouvrez l'application pour l'utiliser.",
      colour: '#166534',
    });
    await controller.install();
    expect(installs).toBe(1);
  });

  it.each([
    ['the check', async () => Promise.reject(new Error('échec de la connexion')), false],
    ['the installation', async () => offer('0.15.0', () => Promise.reject(new Error('échec de la connexion'))), true],
  ])('journals a failure of %s and shows its message in red', async (_what, found, installs) => {
    const { controller, journalled } = harness(found as () => Promise<OfferedUpdate | null>);
    await controller.check();
    if (installs) await controller.install();
    expect(controller.state()).toEqual({ step: 'erreur', detail: 'échec de la connexion' });
    expect(journalled).toEqual([['mise-a-jour', 'échec de la connexion']]);
    expect(updateStatusLine(controller.state())).toEqual({
      text: 'La vérification a échoué : échec de la connexion',
      colour: '#dc2626',
    });
  });

  it('keeps the buttons disabled while checking or installing', () => {
    expect(updateBusy({ step: 'verification', detail: null })).toBe(true);
    expect(updateBusy({ step: 'telechargement', detail: '1.0.0' })).toBe(true);
    expect(updateBusy({ step: 'disponible', detail: '1.0.0' })).toBe(false);
    expect(updateBusy({ step: null, detail: null })).toBe(false);
  });
});

describe('updater front-end', () => {
  it('turns the shell handle into calls that name it', async () => {
    const sent: unknown[] = [];
    const client = createShellClient({
      postMessage: async (message: { cmd: string }) => {
        sent.push(message);
        if (message.cmd === 'updater.check')
          return { rid: 7, version: '0.15.0', currentVersion: '0.14.1', date: 'd', body: 'b', rawJson: {} };
        return null;
      },
    });
    const update = await check(client);
    expect(update?.version).toBe('0.15.0');
    await update?.downloadAndInstall();
    await update?.close();
    expect(sent).toEqual([
      { cmd: 'updater.check' },
      { cmd: 'updater.download_and_install', args: { rid: 7 } },
      { cmd: 'resources.close', args: { rid: 7 } },
    ]);
  });

  it('answers null when the shell offers nothing', async () => {
    const client = createShellClient({ postMessage: async () => null });
    expect(await check(client)).toBeNull();
  });
});
