import { translate } from '../i18n/index.ts';
import { sealExport } from './envelope.ts';
import { platformFileHost, type FileHost } from './file-host.ts';

/**
 * Writes a dossier file, sealed when the vault is open (a locked vault rejects with its message). Answers whether a
 * file was written: false when the dialog was cancelled or the native write failed.
 */
export async function writeDossierFile(text: string, suggestedName: string, host: FileHost = platformFileHost): Promise<boolean> {
  const sealed = await sealExport(text);
  if (!host.isDesktopShell()) return host.saveDossierFile(suggestedName, sealed);
  try {
    return await host.saveDossierFile(suggestedName, sealed);
  } catch (error) {
    console.error('Enregistrement natif impossible :', error);
    host.alert(translate('canevas.err.enregistrement'));
    return false;
  }
}
