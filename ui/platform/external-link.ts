// Opens an address outside the interface: the desktop's default browser or mail program inside the shell, a new
// tab with no way back to this page on the web host. Only https: and mailto: addresses leave; the shell checks
// them again on its side, since the page is not what keeps the desktop safe.
import { isDesktopShell } from './host.ts';
import { shellClient, type ShellClient } from './shell-bridge.ts';

/** The shell refuses longer addresses; refusing them here too keeps both hosts alike. */
export const MAX_EXTERNAL_LINK_LENGTH = 2048;

// Controls, spaces, and the bidirectional marks that make an address read as something it is not.
const FORBIDDEN = /[\u0000-\u0020\u007f-\u00a0\u200e\u200f\u202a-\u202e\u2066-\u2069]/;

/** Why the address may not be opened, or null when it may. */
export function externalLinkProblem(url: unknown): string | null {
  if (typeof url !== 'string' || url === '') return 'vide';
  if (new TextEncoder().encode(url).length > MAX_EXTERNAL_LINK_LENGTH) return 'trop longue';
  if (FORBIDDEN.test(url)) return 'caractère interdit';
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return 'illisible';
  }
  if (parsed.protocol === 'https:') {
    if (!/^https:\/\/[^/]/i.test(url) || parsed.hostname === '') return 'hôte manquant';
    // "https://banque.fr@ailleurs.example/" dresses one host as another.
    if (parsed.username !== '' || parsed.password !== '') return 'partie utilisateur refusée';
    return null;
  }
  if (parsed.protocol === 'mailto:') {
    if (url.slice(7).startsWith('//')) return 'adresse de courrier mal formée';
    if (parsed.pathname === '') return 'destinataire manquant';
    return null;
  }
  return "seules les adresses https: et mailto: s'ouvrent hors du logiciel";
}

export interface ExternalLinkHost {
  /** The shell's client inside the desktop shell; null on the web host. */
  shell: ShellClient | null;
  open(url: string, target: string, features: string): unknown;
}

function platformHost(): ExternalLinkHost {
  return {
    shell: isDesktopShell() ? shellClient() : null,
    open: (url, target, features) => globalThis.open?.(url, target, features),
  };
}

/** Opens an https: or mailto: address outside the interface; any other address rejects and nothing opens. */
export async function openExternalLink(url: string, host: ExternalLinkHost = platformHost()): Promise<void> {
  const problem = externalLinkProblem(url);
  if (problem !== null) throw new Error(`adresse refusée : ${problem}`);
  if (host.shell) {
    await host.shell.call('ouvrir_lien_externe', { url });
    return;
  }
  host.open(url, '_blank', 'noopener,noreferrer');
}
