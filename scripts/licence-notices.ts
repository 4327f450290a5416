// Licence notices of the open-source libraries the interface carries: the runtime dependencies of the page's own
// dependencies and the service worker's Workbox runtime, read from the installed packages. The build writes them as a
// Markdown file at the root of dist/, and the settings' about section reads the same list from a virtual module.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import type { Plugin } from 'vite';

export interface OpenSourceLibrary {
  readonly name: string;
  readonly version: string;
  readonly licence: string;
  /** The package's licence file, when it has one. */
  readonly licenceText: string;
}

export const LICENCE_NOTICES_FILE = 'licences.md';
export const LIBRARIES_MODULE = 'virtual:open-source-libraries';

/** The page's runtime libraries, and the ones compiled into the service worker by Workbox. */
export const BUNDLED_ROOTS = [
  'react',
  'react-dom',
  '@xyflow/react',
  'workbox-window',
  'workbox-core',
  'workbox-precaching',
  'workbox-routing',
  'workbox-strategies',
] as const;

/**
 * Build tools that put a small piece of their own code into the page (the service-worker registration module, the
 * loader of on-demand modules): listed without their dependencies, which stay on the build machine.
 */
export const BUNDLED_ALONE = ['vite-plugin-pwa', 'vite'] as const;

function licenceOf(manifest: { license?: unknown; licenses?: unknown }): string {
  const { license, licenses } = manifest;
  if (typeof license === 'string') return license;
  if (license && typeof license === 'object' && typeof (license as { type?: unknown }).type === 'string') {
    return (license as { type: string }).type;
  }
  if (Array.isArray(licenses)) {
    return licenses.map((entry) => (typeof entry === 'string' ? entry : String(entry?.type ?? ''))).join(' OR ');
  }
  return 'UNKNOWN';
}

// Some tools append the licences of everything they bundle for themselves; only their own notice concerns us.
const BUNDLED_LICENCES_HEADING = /^#+\s*Licenses of bundled dependencies/im;

function licenceFile(packageDir: string): string {
  const file = readdirSync(packageDir).find((name) => /^(licen[cs]e|copying)(\.(md|txt))?$/i.test(name));
  if (!file) return '';
  const text = readFileSync(join(packageDir, file), 'utf8');
  const ownPart = BUNDLED_LICENCES_HEADING.exec(text);
  return (ownPart ? text.slice(0, ownPart.index) : text).trim();
}

/**
 * Walks the runtime dependencies from the given packages, in the order met, skipping type-only packages; the
 * result is sorted by name. A package that is not installed stops the build: its notice would be missing.
 */
export function openSourceLibraries(
  nodeModules: string,
  roots: readonly string[] = BUNDLED_ROOTS,
  standalone: readonly string[] = BUNDLED_ALONE,
): OpenSourceLibrary[] {
  const found = new Map<string, OpenSourceLibrary>();
  const visit = (name: string, withDependencies = true) => {
    if (found.has(name) || name.startsWith('@types/')) return;
    const packageDir = join(nodeModules, name);
    const manifestPath = join(packageDir, 'package.json');
    if (!existsSync(manifestPath)) throw new Error(`bibliothèque introuvable pour les licences : ${name}`);
    const manifest = JSON.parse(readFileSync(manifestPath, 'utf8'));
    found.set(name, {
      name,
      version: String(manifest.version ?? ''),
      licence: licenceOf(manifest),
      licenceText: licenceFile(packageDir),
    });
    if (!withDependencies) return;
    for (const dependency of Object.keys(manifest.dependencies ?? {})) visit(dependency);
  };
  roots.forEach((name) => visit(name));
  standalone.forEach((name) => visit(name, false));
  return [...found.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
}

export function licenceNoticesMarkdown(libraries: readonly OpenSourceLibrary[], productVersion: string): string {
  const lines = [
    '# Bibliothèques libres de Duredivoru',
    '',
    `Duredivoru ${productVersion} utilise les bibliothèques libres suivantes dans son interface. Leurs licences ` +
      'sont reproduites ci-dessous.',
    '',
    '| Bibliothèque | Version | Licence |',
    '|---|---|---|',
    ...libraries.map((library) => `| ${library.name} | ${library.version} | ${library.licence} |`),
  ];
  for (const library of libraries) {
    lines.push('', `## ${library.name} ${library.version} (${library.licence})`, '');
    lines.push(library.licenceText === '' ? '_Texte de licence non fourni par le paquet._' : ['~~~~', library.licenceText, '~~~~'].join('\n'));
  }
  return `${lines.join('\n')}\n`;
}

/** `virtual:open-source-libraries` for the about section, and `licences.md` at the root of the build. */
export function licenceNoticesPlugin(options: { nodeModules: string; productVersion: string }): Plugin {
  const resolvedId = `\0${LIBRARIES_MODULE}`;
  let libraries: OpenSourceLibrary[] | null = null;
  const list = () => (libraries ??= openSourceLibraries(options.nodeModules));
  return {
    name: 'duredivoru:licence-notices',
    resolveId(id) {
      return id === LIBRARIES_MODULE ? resolvedId : null;
    },
    load(id) {
      if (id !== resolvedId) return null;
      const summary = list().map(({ name, version, licence }) => ({ name, version, licence }));
      return [
        `export const openSourceLibraries = ${JSON.stringify(summary)};`,
        `export const licenceNoticesPath = ${JSON.stringify(`/${LICENCE_NOTICES_FILE}`)};`,
      ].join('\n');
    },
    generateBundle(_options, bundle) {
      // Every package that ended up in the page must have its notice.
      const listed = new Set(list().map((library) => library.name));
      for (const output of Object.values(bundle)) {
        if (output.type !== 'chunk') continue;
        for (const id of output.moduleIds ?? []) {
          const match = /node_modules\/((?:@[^/]+\/)?[^/]+)\//.exec(id.replace(/\\/g, '/'));
          if (match && !listed.has(match[1])) this.error(`bibliothèque sans notice de licence : ${match[1]}`);
        }
      }
      this.emitFile({
        type: 'asset',
        fileName: LICENCE_NOTICES_FILE,
        source: licenceNoticesMarkdown(list(), options.productVersion),
      });
    },
  };
}
