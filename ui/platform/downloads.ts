// Files offered to the user as downloads through a temporary object address (journal, PNG, timeline, and dossier
// files on the web host). Inside the desktop shell such a download opens the native save dialog.

// The shell reads the object address only once the user has chosen where to save, so it must outlive the click.
const OBJECT_URL_LIFETIME_MS = 60_000;

export function downloadBlob(fileName: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
  }
}

export function downloadText(fileName: string, text: string, mediaType: string): void {
  downloadBlob(fileName, new Blob([text], { type: mediaType }));
}
