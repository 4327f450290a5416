import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { keepNamedTexts, textsNamedFrom } from './worker-texts.ts';

const root = fileURLToPath(new URL('..', import.meta.url));
const dictionary = (code: string) => JSON.parse(readFileSync(`${root}ui/i18n/${code}.json`, 'utf8')) as Record<string, string>;

describe('texts kept in the layout worker', () => {
  const named = textsNamedFrom(`${root}ui/layout/layout.worker.ts`);

  it.each(['fr', 'en'])('%s: keeps what the layout writes on lines and reads in typed dates, and little else', (code) => {
    const full = dictionary(code);
    const kept = keepNamedTexts(full, named);
    for (const key of [
      'notation.union.mariage',
      'notation.union.divorce',
      'notation.periode.depuis',
      'notation.inceste',
      'notation.date.vers',
      'dates.saisie.vers',
      'dates.saisie.apres',
    ]) {
      expect(kept[key], key).toBe(full[key]);
    }
    expect(kept).not.toHaveProperty(['accueil.chargement']);
    expect(Object.keys(kept).length).toBeLessThan(Object.keys(full).length / 4);
  });

  it('follows relative imports, keeps plural variants of a named key and every key under a template start', () => {
    const kept = keepNamedTexts(
      { 'a.b': '1', 'a.b_one': '2', 'a.b_other': '3', 'q.x.vers': '4', 'q.x': '5', 'z.z': '6' },
      { keys: new Set(['a.b']), prefixes: ['q.x.'], files: [] },
    );
    expect(kept).toEqual({ 'a.b': '1', 'a.b_one': '2', 'a.b_other': '3', 'q.x.vers': '4' });
    expect(named.files.some((file) => file.endsWith('ui/render/link-texts.ts'))).toBe(true);
    expect(named.prefixes).toContain('notation.date.');
  });
});
