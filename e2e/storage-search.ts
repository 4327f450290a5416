// The whole-profile search of the plaintext tests: every regular file under a folder (a browser profile, the
// shell's data folder, a backup folder) that holds a marker in UTF-8 or UTF-16LE.
import { randomBytes } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';

/** Every regular file under the folder. */
export function filesUnder(folder: string): string[] {
  const found: string[] = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    let info;
    try {
      info = statSync(path);
    } catch {
      continue;
    }
    if (info.isDirectory()) found.push(...filesUnder(path));
    else if (info.isFile()) found.push(path);
  }
  return found;
}

/** Files under the folder holding the marker, in UTF-8 or UTF-16LE. */
export function filesHolding(folder: string, marker: string): string[] {
  const forms = [Buffer.from(marker, 'utf8'), Buffer.from(marker, 'utf16le')];
  return filesUnder(folder).filter((path) => {
    const bytes = readFileSync(path);
    return forms.some((form) => bytes.includes(form));
  });
}

/** A text found nowhere by chance, to plant as a name and search for. */
export function marker(label: string): string {
  return `Qzx${label}${randomBytes(6).toString('hex')}Wvk`;
}
