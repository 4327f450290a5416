import { describe, expect, it, vi } from 'vitest';
import { createShellClient, shellError } from './shell-bridge.ts';
import { invokeCommand, pathExists, pathJoin, pickFolder, saveJsonFile, writeInFolder } from './bridge.ts';
import type { ShellMessageHandler } from './host.ts';

type Reply = (message: { cmd: string; args?: Record<string, unknown> }) => unknown;

/** A fake shell: records every message and answers through `reply` (a thrown value becomes a rejection). */
function fakeShell(reply: Reply) {
  const messages: { cmd: string; args?: Record<string, unknown> }[] = [];
  const handler: ShellMessageHandler = {
    postMessage(message) {
      messages.push(message);
      try {
        return Promise.resolve(reply(message));
      } catch (reason) {
        return Promise.reject(reason);
      }
    },
  };
  return { client: createShellClient(handler), messages };
}

describe('shell client', () => {
  it('sends the command and its named arguments, and resolves with the answer', async () => {
    const { client, messages } = fakeShell(() => true);
    await expect(client.call('chemin_existe', { chemin: '/tmp' })).resolves.toBe(true);
    expect(messages).toEqual([{ cmd: 'chemin_existe', args: { chemin: '/tmp' } }]);
  });

  it('leaves out the arguments of a command that has none', async () => {
    const { client, messages } = fakeShell(() => '0.14.1');
    await expect(client.call('app.version')).resolves.toBe('0.14.1');
    expect(messages).toEqual([{ cmd: 'app.version' }]);
  });

  it.each([
    ['a text', 'commande inconnue : rm'],
    ['an Error', new Error('commande inconnue : rm')],
    ['an object with a message', { message: 'commande inconnue : rm' }],
  ])('rejects with the shell message when the web view rejects with %s', async (_case, reason) => {
    const { client } = fakeShell(() => {
      throw reason;
    });
    const failure = client.send('rm', { chemin: '/' });
    await expect(failure).rejects.toBeInstanceOf(Error);
    await expect(failure).rejects.toHaveProperty('message', 'commande inconnue : rm');
  });

  it('turns a synchronous refusal of the handler into a rejected promise', async () => {
    const client = createShellClient({
      postMessage() {
        throw new DOMException('could not be cloned', 'DataCloneError');
      },
    });
    await expect(client.send('x')).rejects.toHaveProperty('message', 'could not be cloned');
  });

  it('keeps each call to its own promise', async () => {
    const { client } = fakeShell(({ args }) => (args!.chemin === '/a' ? true : Promise.reject('non')));
    const [first, second] = await Promise.allSettled([
      client.call('chemin_existe', { chemin: '/a' }),
      client.call('chemin_existe', { chemin: '/b' }),
    ]);
    expect(first).toEqual({ status: 'fulfilled', value: true });
    expect(second.status).toBe('rejected');
  });

  it('reads any rejection as text', () => {
    expect(shellError(42).message).toBe('42');
    const original = new Error('x');
    expect(shellError(original)).toBe(original);
  });
});

describe('bridge operations', () => {
  it('invokes a command by name with its arguments', async () => {
    const { client, messages } = fakeShell(() => null);
    await invokeCommand('ecrire_fichier_texte', { chemin: '/a.txt', contenu: 'x' }, client);
    expect(messages).toEqual([{ cmd: 'ecrire_fichier_texte', args: { chemin: '/a.txt', contenu: 'x' } }]);
  });

  it('joins paths with the shell', async () => {
    const { client, messages } = fakeShell(({ args }) => (args!.parts as string[]).join('/'));
    await expect(pathJoin(['/home/a', 'b.json'], client)).resolves.toBe('/home/a/b.json');
    expect(messages[0].cmd).toBe('path.join');
  });

  it.each([
    ['/home/a/sauvegardes', '/home/a/sauvegardes'],
    [['/home/a/x'], '/home/a/x'],
    [null, null],
    ['', null],
  ])('picks one folder with the native dialog: answer %j gives %j', async (answer, folder) => {
    const { client, messages } = fakeShell(() => answer);
    await expect(pickFolder(client)).resolves.toBe(folder);
    expect(messages).toEqual([{ cmd: 'dialog.open', args: { directory: true, multiple: false } }]);
  });

  it('saves a JSON file where the user chose, with a JSON filter and the suggested name', async () => {
    const { client, messages } = fakeShell(({ cmd }) => (cmd === 'dialog.save' ? '/home/a/dossier.json' : null));
    await expect(saveJsonFile('dossier.json', '{"a":1}', client)).resolves.toBe(true);
    expect(messages).toHaveLength(2);
    expect(messages[0]).toMatchObject({ cmd: 'dialog.save', args: { defaultPath: 'dossier.json' } });
    const filters = messages[0].args!.filters as { name: string; extensions: string[] }[];
    expect(filters).toHaveLength(1);
    expect(filters[0].extensions).toEqual(['json']);
    expect(filters[0].name).not.toBe('');
    expect(messages[1]).toEqual({ cmd: 'ecrire_fichier_texte', args: { chemin: '/home/a/dossier.json', contenu: '{"a":1}' } });
  });

  it('writes nothing and answers false when the save dialog is cancelled', async () => {
    const { client, messages } = fakeShell(() => null);
    await expect(saveJsonFile('dossier.json', '{}', client)).resolves.toBe(false);
    expect(messages.map((m) => m.cmd)).toEqual(['dialog.save']);
  });

  it('passes a write failure on to the caller unchanged', async () => {
    const { client } = fakeShell(({ cmd }) => {
      if (cmd === 'dialog.save') return '/home/a/x.json';
      throw 'Permission non accordée';
    });
    await expect(saveJsonFile('x.json', '{}', client)).rejects.toHaveProperty('message', 'Permission non accordée');
  });

  it('tests a path and writes into a folder through the joined path', async () => {
    const { client, messages } = fakeShell(({ cmd, args }) =>
      cmd === 'path.join' ? (args!.parts as string[]).join('/') : cmd === 'chemin_existe' ? true : null,
    );
    await expect(pathExists('/home/a', client)).resolves.toBe(true);
    await writeInFolder('/home/a', 'b.json', 'texte', client);
    expect(messages.slice(1)).toEqual([
      { cmd: 'path.join', args: { parts: ['/home/a', 'b.json'] } },
      { cmd: 'ecrire_fichier_texte', args: { chemin: '/home/a/b.json', contenu: 'texte' } },
    ]);
  });

  it('rejects every call in a browser, where no shell answers', async () => {
    vi.stubGlobal('window', {});
    try {
      await expect(pathExists('/tmp')).rejects.toBeInstanceOf(Error);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('messages the page cannot send', () => {
  function deep(levels: number): unknown {
    let value: unknown = 'fond';
    for (let i = 0; i < levels; i++) value = { v: value };
    return value;
  }
  const cyclic: Record<string, unknown> = {};
  cyclic.self = cyclic;

  it.each([
    ['a function', { chemin: () => '/tmp' }],
    ['a symbol', { chemin: Symbol('x') }],
    ['a toJSON that throws', { chemin: { toJSON() { throw new Error('non'); } } }],
    ['a class instance', { chemin: new Date(0) }],
    ['a big integer', { chemin: 1n }],
    ['an infinite number', { n: Infinity }],
    ['a hole in a list', { parts: ['/a', undefined] }],
    ['a cycle', cyclic],
    ['100,000 levels of nesting', { x: deep(100_000) }],
    ['one level too deep', { x: deep(16) }],
  ])('rejects %s at once, without reaching the web view', async (_case, args) => {
    const postMessage = vi.fn(async () => null);
    const client = createShellClient({ postMessage });
    await expect(client.send('chemin_existe', args as Record<string, unknown>)).rejects.toThrow(/^message invalide : /);
    expect(postMessage).not.toHaveBeenCalled();
  });

  it('sends a plain copy, nested up to the limit, leaving out absent optional arguments', async () => {
    const postMessage = vi.fn(async () => null);
    const client = createShellClient({ postMessage });
    const filters = [{ name: 'Duredivoru', extensions: ['json'] }];
    await client.send('dialog.save', { defaultPath: 'a.json', title: undefined, filters, nested: deep(14) });
    const sent = (postMessage.mock.calls[0] as unknown as [{ args: Record<string, unknown> }])[0].args;
    expect(sent).toEqual({ defaultPath: 'a.json', filters, nested: deep(14) });
    expect(sent.filters).not.toBe(filters);
    expect('title' in sent).toBe(false);
  });

  it('keeps a member named __proto__ as data, never as a prototype', async () => {
    const postMessage = vi.fn(async () => null);
    await createShellClient({ postMessage }).send('x', JSON.parse('{"__proto__": {"polluted": true}}'));
    const sent = (postMessage.mock.calls[0] as unknown as [{ args: Record<string, unknown> }])[0].args;
    expect(Object.getPrototypeOf(sent)).toBe(Object.prototype);
    expect(Object.keys(sent)).toEqual(['__proto__']);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });
});
