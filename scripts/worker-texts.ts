// The layout worker shows no text: of the dictionaries it needs only the few texts the layout measures or parses
// (the date labels written on lines, the qualifiers of typed dates). Bundled whole, both dictionaries would travel a
// second time inside the worker. This plugin, given to the bundles of workers only, keeps in `ui/i18n/*.json` just the
// keys that the worker's own modules name: every dotted string written in them (`'notation.inceste'`) and every
// dotted start of a template (`notation.date.${…}` keeps all of `notation.date.*`), with their plural variants.
// Reading every such string, not only the arguments of `translate`, keeps a key named through a table or a helper.
import { existsSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import type { Plugin } from 'vite';

const RELATIVE_IMPORT = /(?:\bfrom\s*|\bimport\s*\(?\s*)['"](\.{1,2}\/[^'"]+)['"]/g;
const DOTTED_STRING = /['"`]([A-Za-z][\w-]*(?:\.[\w-]+)+)['"`]/g;
const DOTTED_TEMPLATE_START = /`([A-Za-z][\w-]*(?:\.[\w-]*)*\.)\$\{/g;
const PLURAL_SUFFIX = /_(?:zero|one|two|few|many|other)$/;

export interface NamedTexts {
  readonly keys: ReadonlySet<string>;
  readonly prefixes: readonly string[];
  /** The source files read, from the entry through its relative imports. */
  readonly files: readonly string[];
}

/** The dictionary keys named by a module and everything it imports from the project (relative imports). */
export function textsNamedFrom(entry: string): NamedTexts {
  const keys = new Set<string>();
  const prefixes = new Set<string>();
  const seen = new Set<string>();
  const pending = [resolve(entry)];
  while (pending.length > 0) {
    const file = pending.pop()!;
    if (seen.has(file)) continue;
    seen.add(file);
    const source = readFileSync(file, 'utf8');
    for (const [, key] of source.matchAll(DOTTED_STRING)) keys.add(key);
    for (const [, prefix] of source.matchAll(DOTTED_TEMPLATE_START)) prefixes.add(prefix);
    for (const [, specifier] of source.matchAll(RELATIVE_IMPORT)) {
      if (!/\.tsx?$/.test(specifier)) continue;
      const target = resolve(dirname(file), specifier);
      if (existsSync(target)) pending.push(target);
    }
  }
  return { keys, prefixes: [...prefixes], files: [...seen] };
}

/** The part of a dictionary whose keys are named. */
export function keepNamedTexts(dictionary: Readonly<Record<string, string>>, named: NamedTexts): Record<string, string> {
  const kept: Record<string, string> = {};
  for (const [key, text] of Object.entries(dictionary)) {
    const base = key.replace(PLURAL_SUFFIX, '');
    if (named.keys.has(base) || named.prefixes.some((prefix) => base.startsWith(prefix))) kept[key] = text;
  }
  return kept;
}

/**
 * For the bundles of workers: the dictionaries in `dictionaryFolder` keep the texts named by the worker being bundled
 * (its entry and what the entry imports).
 */
export function workerTextsPlugin(dictionaryFolder: string): Plugin {
  let named: NamedTexts | null = null;
  const folder = resolve(dictionaryFolder);
  return {
    name: 'duredivoru-worker-texts',
    enforce: 'pre',
    buildStart(options) {
      const input = options.input;
      const entries = typeof input === 'string' ? [input] : Array.isArray(input) ? input : Object.values(input ?? {});
      const merged = entries.map((entry) => textsNamedFrom(entry));
      named = {
        keys: new Set(merged.flatMap((one) => [...one.keys])),
        prefixes: merged.flatMap((one) => one.prefixes),
        files: merged.flatMap((one) => one.files),
      };
      for (const file of named.files) this.addWatchFile(file);
    },
    load(id) {
      const path = id.split('?')[0];
      if (named === null || dirname(path) !== folder || !path.endsWith('.json')) return null;
      const dictionary = JSON.parse(readFileSync(path, 'utf8')) as Record<string, string>;
      return JSON.stringify(keepNamedTexts(dictionary, named));
    },
  };
}
