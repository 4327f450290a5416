import { describe, expect, it, vi } from 'vitest';
import { externalLinkProblem, MAX_EXTERNAL_LINK_LENGTH, openExternalLink, type ExternalLinkHost } from './external-link.ts';
import { createShellClient } from './shell-bridge.ts';

function browserHost() {
  const open = vi.fn();
  return { host: { shell: null, open } satisfies ExternalLinkHost, open };
}

function shellHost(answer: () => Promise<unknown> = async () => null) {
  const messages: unknown[] = [];
  const open = vi.fn();
  const shell = createShellClient({
    postMessage(message) {
      messages.push(message);
      return answer();
    },
  });
  return { host: { shell, open } satisfies ExternalLinkHost, messages, open };
}

const ACCEPTED = [
  'https://ardoval.fr/aide',
  'HTTPS://ardoval.fr/',
  'https://ardoval.fr:8443/a?b=c#d',
  'mailto:contact@ardoval.fr',
  'mailto:contact@ardoval.fr?subject=Question%20sur%20Duredivoru',
];

const REFUSED = [
  'http://ardoval.fr/',
  'file:///etc/passwd',
  'javascript:alert(1)',
  'data:text/html,<b>x</b>',
  'blob:https://ardoval.fr/1234',
  'vididezida://app/index.html',
  'ardoval.fr',
  '/etc/passwd',
  '',
  'https://',
  'https:///chemin',
  'https:ardoval.fr',
  'https://banque.fr@ailleurs.example/',
  'https://user:pass@ardoval.fr/',
  'mailto:',
  'mailto://ardoval.fr',
  'https://ardoval.fr/a b',
  'https://ardoval.fr/\n--new-window',
  'https://ardoval.fr/\u0000x',
  'https://ardoval.fr/\u202egpj.exe',
  ' https://ardoval.fr/',
];

describe('external links', () => {
  it.each(ACCEPTED)('opens %s in a new tab with no way back to the page, on the web host', async (url) => {
    const { host, open } = browserHost();
    await openExternalLink(url, host);
    expect(open).toHaveBeenCalledWith(url, '_blank', 'noopener,noreferrer');
  });

  it.each(ACCEPTED)('hands %s to the shell command inside the desktop shell', async (url) => {
    const { host, messages, open } = shellHost();
    await openExternalLink(url, host);
    expect(messages).toEqual([{ cmd: 'ouvrir_lien_externe', args: { url } }]);
    expect(open).not.toHaveBeenCalled();
  });

  it.each(REFUSED)('refuses %j in both hosts and opens nothing', async (url) => {
    expect(externalLinkProblem(url)).not.toBeNull();
    for (const { host, open, messages } of [{ ...browserHost(), messages: [] as unknown[] }, shellHost()]) {
      await expect(openExternalLink(url, host)).rejects.toThrow(/^adresse refusée : /);
      expect(open).not.toHaveBeenCalled();
      expect(messages).toEqual([]);
    }
  });

  it('refuses an address one byte over the limit', () => {
    const base = 'https://ardoval.fr/';
    const longest = base + 'a'.repeat(MAX_EXTERNAL_LINK_LENGTH - base.length);
    expect(externalLinkProblem(longest)).toBeNull();
    expect(externalLinkProblem(`${longest}a`)).toBe('trop longue');
  });

  it("rejects with the shell's text when the desktop cannot open the address", async () => {
    const { host } = shellHost(() => Promise.reject(new Error('ouverture impossible : aucun programme')));
    await expect(openExternalLink('https://ardoval.fr/', host)).rejects.toThrow('ouverture impossible : aucun programme');
  });
});
