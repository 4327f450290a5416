// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { isDesktopShell, isDesktopShellAtBoot, isMacPlatform, type ShellMessageHandler } from './host.ts';
import { backupFolderAvailable, checkFolder, chooseFolder, removeFileInFolder, saveDossierFile, writeFileInFolder } from './host-files.ts';
import type { WritableFolderHandle } from './browser-folder.ts';

type Message = { cmd: string; args?: Record<string, unknown> };

/** Puts a fake shell bridge on the window; `reply` answers each message. */
function installShell(reply: (message: Message) => unknown) {
  const messages: Message[] = [];
  const handler: ShellMessageHandler = {
    postMessage: async (message) => {
      messages.push(message);
      return reply(message);
    },
  };
  (window as unknown as { webkit: unknown }).webkit = { messageHandlers: { vididezida: handler } };
  return messages;
}

/** An in-memory directory handle with a given permission state. */
function fakeHandle(permission: PermissionState | Error) {
  const files = new Map<string, string>();
  const handle: WritableFolderHandle = {
    kind: 'directory',
    name: 'Sauvegardes',
    queryPermission: async () => {
      if (permission instanceof Error) throw permission;
      return permission;
    },
    requestPermission: async () => 'granted',
    getFileHandle: async (name, { create }) => {
      if (!files.has(name) && !create) throw new DOMException('missing', 'NotFoundError');
      return {
        createWritable: async () => {
          let pending = '';
          return {
            write: async (data: string) => {
              pending += data;
            },
            close: async () => {
              files.set(name, pending);
            },
          };
        },
      };
    },
  };
  return { handle, files };
}

afterEach(() => {
  delete (window as unknown as { webkit?: unknown }).webkit;
  delete (window as unknown as { showDirectoryPicker?: unknown }).showDirectoryPicker;
  vi.restoreAllMocks();
});

describe('host tests', () => {
  it('sees the shell only when its bridge is on the window', () => {
    expect(isDesktopShell()).toBe(false);
    (window as unknown as { webkit: unknown }).webkit = { messageHandlers: {} };
    expect(isDesktopShell()).toBe(false);
    installShell(() => null);
    expect(isDesktopShell()).toBe(true);
    expect(isDesktopShellAtBoot()).toBe(true);
  });

  it('at boot also recognises the shell by its address scheme', () => {
    expect(isDesktopShellAtBoot()).toBe(false);
    vi.spyOn(window, 'location', 'get').mockReturnValue({ protocol: 'vididezida:' } as Location);
    expect(isDesktopShellAtBoot()).toBe(true);
    expect(isDesktopShell()).toBe(false);
  });

  it.each([
    ['MacIntel', true],
    ['macOS', true],
    ['Linux x86_64', false],
    ['Win32', false],
  ])('platform «%s» is a Mac: %s', (platform, mac) => {
    vi.spyOn(navigator, 'platform', 'get').mockReturnValue(platform);
    expect(isMacPlatform()).toBe(mac);
  });
});

describe('files by host', () => {
  it('in the shell, saves a dossier through the native dialog and keeps a cancellation quiet', async () => {
    const messages = installShell(({ cmd }) => (cmd === 'dialog.save' ? null : true));
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click');
    await expect(saveDossierFile('dossier.json', '{}')).resolves.toBe(false);
    expect(messages.map((m) => m.cmd)).toEqual(['dialog.save']);
    expect(click).not.toHaveBeenCalled();
  });

  it('in a browser, downloads a dossier as JSON under the suggested name', async () => {
    const blobs: Blob[] = [];
    vi.spyOn(URL, 'createObjectURL').mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return 'blob:fake';
    });
    const clicked: HTMLAnchorElement[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    await expect(saveDossierFile('dossier.json', '{"a":1}')).resolves.toBe(true);
    expect(clicked).toHaveLength(1);
    expect(clicked[0].download).toBe('dossier.json');
    expect(clicked[0].href).toBe('blob:fake');
    expect(blobs[0].type).toBe('application/json');
    expect(await blobs[0].text()).toBe('{"a":1}');
    expect(document.querySelector('a[download]')).toBeNull();
  });

  it('offers a backup folder in the shell always, in a browser only with a directory picker', () => {
    expect(backupFolderAvailable()).toBe(false);
    (window as unknown as { showDirectoryPicker: unknown }).showDirectoryPicker = async () => fakeHandle('granted').handle;
    expect(backupFolderAvailable()).toBe(true);
    delete (window as unknown as { showDirectoryPicker?: unknown }).showDirectoryPicker;
    installShell(() => null);
    expect(backupFolderAvailable()).toBe(true);
  });

  it('chooses a native folder in the shell', async () => {
    installShell(() => '/home/a/sauvegardes');
    await expect(chooseFolder()).resolves.toEqual({ nativePath: '/home/a/sauvegardes' });
  });

  it('chooses a browser folder in read-write mode; a cancellation gives nothing, other failures reject', async () => {
    const { handle } = fakeHandle('granted');
    const picker = vi.fn(async (_options: { mode: string }) => handle);
    (window as unknown as { showDirectoryPicker: unknown }).showDirectoryPicker = picker;
    await expect(chooseFolder()).resolves.toBe(handle);
    expect(picker).toHaveBeenCalledWith({ mode: 'readwrite' });

    picker.mockRejectedValueOnce(new DOMException('cancelled', 'AbortError'));
    await expect(chooseFolder()).resolves.toBeNull();

    picker.mockRejectedValueOnce(new DOMException('blocked', 'SecurityError'));
    await expect(chooseFolder()).rejects.toHaveProperty('name', 'SecurityError');
  });

  it.each([
    ['an existing native folder', () => installShell(() => true), { nativePath: '/a' }, 'ready'],
    ['a missing native folder', () => installShell(() => false), { nativePath: '/a' }, 'off'],
    ['a failed native check', () => installShell(() => Promise.reject('non')), { nativePath: '/a' }, 'off'],
    ['a granted handle', () => undefined, fakeHandle('granted').handle, 'ready'],
    ['a handle to ask again', () => undefined, fakeHandle('prompt').handle, 'needs-permission'],
    ['a denied handle', () => undefined, fakeHandle('denied').handle, 'needs-permission'],
    ['a handle that fails', () => undefined, fakeHandle(new Error('gone')).handle, 'off'],
  ])('checks %s', async (_case, setUp, folder, state) => {
    setUp();
    await expect(checkFolder(folder as never)).resolves.toBe(state);
  });

  it('writes a backup through the shell for a native folder and through the handle otherwise', async () => {
    const messages = installShell(({ cmd, args }) => (cmd === 'path.join' ? (args!.parts as string[]).join('/') : null));
    await writeFileInFolder({ nativePath: '/home/a' }, 'b.json', 'texte');
    expect(messages.at(-1)).toEqual({ cmd: 'ecrire_fichier_texte', args: { chemin: '/home/a/b.json', contenu: 'texte' } });

    const { handle, files } = fakeHandle('granted');
    await writeFileInFolder(handle, 'b.json', 'premier');
    await writeFileInFolder(handle, 'b.json', 'second');
    expect(files.get('b.json')).toBe('second');
  });

  it('removes a named backup of earlier versions through the shell command, or from the handle', async () => {
    const messages = installShell(({ cmd, args }) => (cmd === 'path.join' ? (args!.parts as string[]).join('/') : null));
    await removeFileInFolder({ nativePath: '/home/a' }, 'vididezida-anne-durand-abc123.json');
    expect(messages.at(-1)).toEqual({ cmd: 'retirer_ancienne_sauvegarde', args: { chemin: '/home/a/vididezida-anne-durand-abc123.json' } });

    const removed: string[] = [];
    const { handle } = fakeHandle('granted');
    handle.removeEntry = async (name) => {
      if (name === 'absent.json') throw new DOMException('missing', 'NotFoundError');
      if (name === 'verrou.json') throw new DOMException('locked', 'NoModificationAllowedError');
      removed.push(name);
    };
    await removeFileInFolder(handle, 'vididezida-anne-durand-abc123.json');
    await expect(removeFileInFolder(handle, 'absent.json')).resolves.toBeUndefined();
    await expect(removeFileInFolder(handle, 'verrou.json')).rejects.toHaveProperty('name', 'NoModificationAllowedError');
    expect(removed).toEqual(['vididezida-anne-durand-abc123.json']);
  });
});
