import { isDesktopShell } from '../platform/host.ts';
import {
  backupFolderAvailable,
  checkFolder,
  chooseFolder,
  removeFileInFolder,
  saveDossierFile,
  writeFileInFolder,
  type FolderCheck,
  type HostFolder,
} from '../platform/host-files.ts';
import { requestFolderPermission, type WritableFolderHandle } from '../platform/browser-folder.ts';

/** What dossier files and backups need from the host; passed in so tests and screens can use a fake one. */
export interface FileHost {
  isDesktopShell(): boolean;
  /** The native save dialog (false when cancelled), or a download in a browser. */
  saveDossierFile(suggestedName: string, text: string): Promise<boolean>;
  backupFolderAvailable(): boolean;
  /** A native folder or a directory handle; null when the user cancelled. */
  chooseFolder(): Promise<HostFolder | null>;
  checkFolder(folder: HostFolder): Promise<FolderCheck>;
  requestFolderPermission(handle: WritableFolderHandle): Promise<PermissionState>;
  writeFileInFolder(folder: HostFolder, fileName: string, text: string): Promise<void>;
  /**
   * Removes a backup file that earlier versions wrote under the patient's names; a missing file is no failure.
   * Absent from hosts that cannot remove files (the backup then leaves such a file in place).
   */
  removeFileInFolder?(folder: HostFolder, fileName: string): Promise<void>;
  alert(message: string): void;
}

export const platformFileHost: FileHost = {
  isDesktopShell,
  saveDossierFile,
  backupFolderAvailable,
  chooseFolder,
  checkFolder,
  requestFolderPermission,
  writeFileInFolder,
  removeFileInFolder,
  alert: (message) => globalThis.alert?.(message),
};
