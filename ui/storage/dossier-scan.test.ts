import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { createPatientNode } from '../model/factories.ts';
import { dossierProblem, IMPORT_LIMITS } from './dossier-problems.ts';
import { scanDossierText } from './dossier-scan.ts';

const person = (id: string) => ({ ...createPatientNode('A', 'B', ''), id });
const base = () => ({ version: 6, nodes: [person('node-1')], edges: [] as unknown[] });

const keyOf = (text: string) => scanDossierText(text)?.key ?? null;

/** `[[[…"fond"…]]]` with the innermost text at `depth` inside a file's member `extra` (the file is depth 0). */
function nestedText(depth: number): string {
  return `{"nodes":[],"edges":[],"extra":${'['.repeat(depth - 1)}"fond"${']'.repeat(depth - 1)}}`;
}

describe('scan of the raw text', () => {
  it.each([
    ['100,000 nested arrays', `{"nodes":[],"edges":[],"x":${'['.repeat(100_000)}${']'.repeat(100_000)}}`, 'imports.tropProfond'],
    ['depth 13', nestedText(13), 'imports.tropProfond'],
    ['200,001 values', `{"nodes":[],"edges":[],"x":[${Array.from({ length: 4 }, () => `[${new Array(50_000).fill(1).join(',')}]`).join(',')}]}`, 'imports.tropDeValeurs'],
    ['an array of 50,001', `{"nodes":[],"edges":[],"x":[${new Array(50_001).fill('0').join(',')}]}`, 'imports.tableauTropGrand'],
    ['a text of 20,001', `{"nodes":[],"edges":[],"x":"${'a'.repeat(20_001)}"}`, 'imports.texteTropLong'],
    ['a text of 20,001 once decoded', `{"nodes":[],"edges":[],"x":"${'\\u00e9'.repeat(20_001)}"}`, 'imports.texteTropLong'],
    ['101 members', JSON.stringify({ nodes: [], edges: [], o: Object.fromEntries(Array.from({ length: 101 }, (_, i) => [`k${i}`, i])) }), 'imports.tropDeProprietes'],
    ['a member name of 65', JSON.stringify({ nodes: [], edges: [], ['k'.repeat(65)]: 1 }), 'imports.cleTropLongue'],
    ['__proto__', '{"nodes":[],"edges":[{"data":{"__proto__":{"x":1}}}]}', 'imports.cleReservee'],
    ['__proto__ spelled with escapes', '{"nodes":[],"edges":[],"\\u005f_proto\\u005f_":1}', 'imports.cleReservee'],
    ['constructor', '{"nodes":[],"edges":[],"a":{"constructor":1}}', 'imports.cleReservee'],
    ['a long text in a top-level member other than data', `{"nodes":[],"edges":[],"datas":"${'a'.repeat(20_001)}"}`, 'imports.texteTropLong'],
    ['a long text under data below the top', `{"nodes":[],"edges":[],"x":{"data":"${'a'.repeat(20_001)}"}}`, 'imports.texteTropLong'],
  ])('refuses %s with the validation message', (_case, text, key) => {
    expect(keyOf(text)).toBe(key);
  });

  it.each([
    ['depth 12', nestedText(12)],
    ['a text of 20,000 once decoded, longer as written', `{"nodes":[],"edges":[],"x":"${'\\u00e9'.repeat(20_000)}"}`],
    ['an envelope whose data is long', JSON.stringify({ app: 'vididezida', vault: 2, kdf: { iterations: 1 }, iv: 'x', data: 'A'.repeat(3_000_000) })],
    ['a dossier file', JSON.stringify(base(), null, 2)],
    ['not JSON at all', '{ pas du json'],
    ['a truncated text', `{"nodes":[],"edges":[],"x":"abc`],
    ['a trailing comma', '{"nodes":[1,],"edges":[]}'],
    ['text after the value', '{"nodes":[],"edges":[]} x'],
    ['an empty text', ''],
  ])('lets the parser judge %s', (_case, text) => {
    expect(scanDossierText(text)).toBeNull();
  });

  it('refuses a hostile 8 MiB file after reading a small part of it', () => {
    const text = `{"nodes":[${'{"a":['.repeat(1_400_000)}`;
    expect(text.length).toBeGreaterThan(IMPORT_LIMITS.fileBytes);
    expect(keyOf(text)).toBe('imports.tropProfond');
  });
});

/** Values near every structural limit, so generated files fall on both sides of each. */
const nearLimits: fc.Arbitrary<unknown> = fc.oneof(
  fc.integer({ min: IMPORT_LIMITS.textLength - 1, max: IMPORT_LIMITS.textLength + 1 }).map((n) => 'é'.repeat(n)),
  fc.integer({ min: IMPORT_LIMITS.arrayLength - 1, max: IMPORT_LIMITS.arrayLength + 1 }).map((n) => new Array(n).fill(0)),
  fc.integer({ min: IMPORT_LIMITS.members - 1, max: IMPORT_LIMITS.members + 1 }).map((n) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`k${i}`, null]))),
  fc.integer({ min: IMPORT_LIMITS.memberNameLength - 1, max: IMPORT_LIMITS.memberNameLength + 1 }).map((n) => ({ ['é'.repeat(n)]: true })),
  fc.integer({ min: 8, max: 14 }).map((d) => {
    let v: unknown = 'fond';
    for (let i = 0; i < d; i++) v = [v];
    return v;
  }),
  fc.constantFrom('constructor', 'prototype', 'ordinaire').map((k) => ({ [k]: 1 })),
  fc.jsonValue({ maxDepth: 4 }),
);

describe('scan and validation agree', () => {
  it('never refuses what the validation accepts, and refuses only what it refuses', () => {
    fc.assert(
      fc.property(fc.array(nearLimits, { maxLength: 3 }), fc.constantFrom(0, 2, '\t'), (extras, indent) => {
        const file = { ...base(), extras };
        const text = JSON.stringify(file, null, indent);
        const scanned = scanDossierText(text);
        const validated = dossierProblem(JSON.parse(text));
        if (validated === null) expect(scanned).toBeNull();
        if (scanned !== null) expect(validated).not.toBeNull();
      }),
      { numRuns: 150 },
    );
  });

  it('gives the message of the validation for a file with one problem', () => {
    fc.assert(
      fc.property(nearLimits, (extra) => {
        const text = JSON.stringify({ ...base(), extra });
        const scanned = scanDossierText(text);
        if (scanned !== null) expect(scanned).toEqual(dossierProblem(JSON.parse(text)));
      }),
      { numRuns: 150 },
    );
  });
});
