import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { licenceNoticesMarkdown, openSourceLibraries } from './licence-notices.ts';

let nodeModules: string;

function installPackage(name: string, manifest: Record<string, unknown>, files: Record<string, string> = {}) {
  const dir = join(nodeModules, name);
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, 'package.json'), JSON.stringify({ name, ...manifest }));
  for (const [file, text] of Object.entries(files)) writeFileSync(join(dir, file), text);
}

beforeEach(() => {
  nodeModules = mkdtempSync(join(tmpdir(), 'licences-'));
});
afterEach(() => rmSync(nodeModules, { recursive: true, force: true }));

describe('openSourceLibraries', () => {
  it('follows runtime dependencies once each, skips type packages, and sorts by name', () => {
    installPackage('app-ui', { version: '2.0.0', license: 'MIT', dependencies: { '@scope/canvas': '^1', 'shared': '1' } }, { LICENSE: 'MIT text' });
    installPackage('@scope/canvas', { version: '1.2.0', license: { type: 'ISC' }, dependencies: { shared: '1', '@types/shared': '1' } });
    installPackage('shared', { version: '0.1.0', licenses: [{ type: 'MIT' }, { type: 'Apache-2.0' }] }, { 'LICENCE.md': 'shared text' });
    installPackage('bundler', { version: '8.0.0', license: 'MIT', dependencies: { 'build-only': '1' } }, {
      'LICENSE.md': 'Own notice\n\n# Licenses of bundled dependencies\nothers',
    });

    const libraries = openSourceLibraries(nodeModules, ['app-ui'], ['bundler']);
    expect(libraries.map(({ name, version, licence }) => [name, version, licence])).toEqual([
      ['@scope/canvas', '1.2.0', 'ISC'],
      ['app-ui', '2.0.0', 'MIT'],
      ['bundler', '8.0.0', 'MIT'],
      ['shared', '0.1.0', 'MIT OR Apache-2.0'],
    ]);
    expect(libraries.find((l) => l.name === 'app-ui')?.licenceText).toBe('MIT text');
    expect(libraries.find((l) => l.name === 'shared')?.licenceText).toBe('shared text');
    expect(libraries.find((l) => l.name === 'bundler')?.licenceText).toBe('Own notice');
    expect(libraries.find((l) => l.name === '@scope/canvas')?.licenceText).toBe('');
  });

  it('refuses to build when a package is missing, rather than leave out its notice', () => {
    installPackage('app-ui', { version: '1.0.0', license: 'MIT', dependencies: { gone: '1' } });
    expect(() => openSourceLibraries(nodeModules, ['app-ui'], [])).toThrow(/gone/);
  });
});

describe('licenceNoticesMarkdown', () => {
  it('lists every library with version and licence, then each licence text', () => {
    const text = licenceNoticesMarkdown(
      [
        { name: 'a', version: '1.0.0', licence: 'MIT', licenceText: 'Copyright A' },
        { name: 'b', version: '2.0.0', licence: 'ISC', licenceText: '' },
      ],
      '0.14.1',
    );
    expect(text).toContain('| a | 1.0.0 | MIT |');
    expect(text).toContain('| b | 2.0.0 | ISC |');
    expect(text).toContain('## a 1.0.0 (MIT)\n\n~~~~\nCopyright A\n~~~~');
    expect(text).toContain('0.14.1');
    expect(text.endsWith('\n')).toBe(true);
  });

  it('covers the packages installed for the interface', () => {
    const names = openSourceLibraries(join(process.cwd(), 'node_modules')).map((library) => library.name);
    expect(names).toEqual(expect.arrayContaining(['react', 'react-dom', 'scheduler', '@xyflow/react', 'workbox-window', 'workbox-precaching']));
    expect(names.some((name) => name.startsWith('@types/'))).toBe(false);
  });
});

describe('virtual:open-source-libraries', () => {
  it('gives the interface the same list, without the licence texts, and the address of the notices', async () => {
    const module = await import('virtual:open-source-libraries');
    const expected = openSourceLibraries(join(process.cwd(), 'node_modules')).map(({ name, version, licence }) => ({ name, version, licence }));
    expect(module.openSourceLibraries).toEqual(expected);
    expect(module.licenceNoticesPath).toBe('/licences.md');
  });
});
