// What the interface needs from the host for files, chosen by host: the shell's dialogs and commands inside the
// desktop shell, downloads and a directory handle in a browser.
import { pathExists, pickFolder, removeNamedBackup, saveJsonFile, writeInFolder } from './bridge.ts';
import {
  directoryPickerAvailable,
  folderPermission,
  pickBrowserFolder,
  removeInHandle,
  writeInHandle,
  type WritableFolderHandle,
} from './browser-folder.ts';
import { downloadText } from './downloads.ts';
import { isDesktopShell } from './host.ts';

/** A backup folder as stored: a native path inside the shell, a directory handle in a browser. */
export type NativeFolder = { readonly nativePath: string };
export type HostFolder = NativeFolder | WritableFolderHandle;

export function isNativeFolder(folder: unknown): folder is NativeFolder {
  return (
    typeof folder === 'object' &&
    folder !== null &&
    typeof (folder as { nativePath?: unknown }).nativePath === 'string'
  );
}

/** Saves a dossier file: the native save dialog (false when cancelled), or a download under the suggested name. */
export async function saveDossierFile(suggestedName: string, text: string): Promise<boolean> {
  if (isDesktopShell()) return saveJsonFile(suggestedName, text);
  downloadText(suggestedName, text, 'application/json');
  return true;
}

export function backupFolderAvailable(): boolean {
  return isDesktopShell() || directoryPickerAvailable();
}

/** Asks the user for a folder; null when cancelled. Failures other than a cancellation reject. */
export async function chooseFolder(): Promise<HostFolder | null> {
  if (isDesktopShell()) {
    const path = await pickFolder();
    return path === null ? null : { nativePath: path };
  }
  return pickBrowserFolder();
}

export type FolderCheck = 'ready' | 'off' | 'needs-permission';

/**
 * Whether backups can be written now: a native folder must exist (a failed check counts as missing); a browser
 * folder needs its read-write permission granted (an error makes it unusable).
 */
export async function checkFolder(folder: HostFolder): Promise<FolderCheck> {
  if (isNativeFolder(folder)) {
    try {
      return (await pathExists(folder.nativePath)) ? 'ready' : 'off';
    } catch {
      return 'off';
    }
  }
  try {
    return (await folderPermission(folder)) === 'granted' ? 'ready' : 'needs-permission';
  } catch {
    return 'off';
  }
}

export async function writeFileInFolder(folder: HostFolder, fileName: string, text: string): Promise<void> {
  if (isNativeFolder(folder)) {
    await writeInFolder(folder.nativePath, fileName, text);
  } else {
    await writeInHandle(folder, fileName, text);
  }
}

/** Removes a backup file of earlier versions (named after the patient) from the backup folder. */
export async function removeFileInFolder(folder: HostFolder, fileName: string): Promise<void> {
  if (isNativeFolder(folder)) {
    await removeNamedBackup(folder.nativePath, fileName);
  } else {
    await removeInHandle(folder, fileName);
  }
}
