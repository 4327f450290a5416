// Stand-in until the host's own opener lands in ui/platform: a new browsing context on the web host, with no
// access back to this page. Inside the shell new windows are refused, so nothing opens there yet.
export async function openExternalLink(url: string): Promise<void> {
  const scheme = /^(https:|mailto:)/i;
  if (!scheme.test(url)) throw new Error(`adresse refusée : ${url}`);
  globalThis.open?.(url, '_blank', 'noopener,noreferrer');
}
