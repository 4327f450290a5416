// The browser side of the backup folder: a directory handle granted by the user through the File System Access
// interface, whose write permission the browser may withdraw between visits.

/** The members of the File System Access interface used here (not all browsers' type libraries carry them). */
export interface WritableFolderHandle {
  readonly kind: 'directory';
  readonly name: string;
  queryPermission(descriptor: { mode: 'readwrite' }): Promise<PermissionState>;
  requestPermission(descriptor: { mode: 'readwrite' }): Promise<PermissionState>;
  removeEntry?(name: string): Promise<void>;
  getFileHandle(name: string, options: { create: boolean }): Promise<{
    createWritable(): Promise<{ write(data: string): Promise<void>; close(): Promise<void>; abort?(): Promise<void> }>;
  }>;
}

type PickerWindow = { showDirectoryPicker?: (options: { mode: 'readwrite' }) => Promise<WritableFolderHandle> };

function picker(): PickerWindow['showDirectoryPicker'] {
  if (typeof window === 'undefined') return undefined;
  const show = (window as unknown as PickerWindow).showDirectoryPicker;
  return typeof show === 'function' ? show.bind(window) : undefined;
}

export function directoryPickerAvailable(): boolean {
  return picker() !== undefined;
}

/** The directory picker in read-write mode; null when the user cancels. Other failures reject. */
export async function pickBrowserFolder(): Promise<WritableFolderHandle | null> {
  const show = picker();
  if (!show) throw new Error('showDirectoryPicker indisponible');
  try {
    return await show({ mode: 'readwrite' });
  } catch (error) {
    if (error instanceof DOMException && error.name === 'AbortError') return null;
    throw error;
  }
}

export function folderPermission(handle: WritableFolderHandle): Promise<PermissionState> {
  return handle.queryPermission({ mode: 'readwrite' });
}

/** Needs a user gesture: call it only from a button. */
export function requestFolderPermission(handle: WritableFolderHandle): Promise<PermissionState> {
  return handle.requestPermission({ mode: 'readwrite' });
}

/** Writes the whole text to the named file of the folder, creating the file when missing. */
export async function writeInHandle(handle: WritableFolderHandle, fileName: string, text: string): Promise<void> {
  const file = await handle.getFileHandle(fileName, { create: true });
  const stream = await file.createWritable();
  try {
    await stream.write(text);
  } catch (error) {
    // Abandon the pending copy so the file keeps its previous content.
    await stream.abort?.().catch(() => undefined);
    throw error;
  }
  await stream.close();
}

/** Removes the named file of the folder; a file already gone is no failure. */
export async function removeInHandle(handle: WritableFolderHandle, fileName: string): Promise<void> {
  if (typeof handle.removeEntry !== 'function') return;
  try {
    await handle.removeEntry(fileName);
  } catch (error) {
    if (error instanceof DOMException && error.name === 'NotFoundError') return;
    throw error;
  }
}
