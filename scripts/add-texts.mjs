#!/usr/bin/env node
// Adds texts to both dictionaries at once and keeps their keys sorted, so two people adding keys never leave the
// French and English files out of step. Input: a JSON file {"key": {"fr": "…", "en": "…"}}. A key that already
// exists with other texts is refused unless --replace is given.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const args = process.argv.slice(2);
const replace = args.includes('--replace');
const input = args.find((arg) => !arg.startsWith('--'));
if (!input) {
  console.error('usage: node scripts/add-texts.mjs [--replace] texts.json');
  process.exit(2);
}
const additions = JSON.parse(readFileSync(input, 'utf8'));
const files = { fr: '../ui/i18n/fr.json', en: '../ui/i18n/en.json' };
const dictionaries = Object.fromEntries(
  Object.entries(files).map(([lang, rel]) => {
    const path = fileURLToPath(new URL(rel, import.meta.url));
    return [lang, { path, texts: JSON.parse(readFileSync(path, 'utf8')) }];
  }),
);

let problems = 0;
for (const [key, texts] of Object.entries(additions)) {
  for (const lang of Object.keys(files)) {
    const text = texts?.[lang];
    if (typeof text !== 'string' || text === '') {
      console.error(`${key}: no ${lang} text`);
      problems++;
      continue;
    }
    const current = dictionaries[lang].texts[key];
    if (current !== undefined && current !== text && !replace) {
      console.error(`${key}: already holds another ${lang} text (${JSON.stringify(current)}); use --replace`);
      problems++;
    }
  }
}
if (problems) process.exit(1);

for (const [lang, { path, texts }] of Object.entries(dictionaries)) {
  for (const [key, value] of Object.entries(additions)) texts[key] = value[lang];
  const sorted = Object.fromEntries(Object.keys(texts).sort().map((key) => [key, texts[key]]));
  writeFileSync(path, `${JSON.stringify(sorted, null, 2)}\n`);
}
console.log(`added ${Object.keys(additions).length} key(s) to fr and en`);
