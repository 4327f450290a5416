import { describe, expect, it } from 'vitest';
import { inlineMarkup } from './markup.ts';

const plain = (text: string) => ({ kind: 'plain', text });
const strong = (text: string) => ({ kind: 'strong', text });
const emphasis = (text: string) => ({ kind: 'emphasis', text });

describe('inlineMarkup', () => {
  it.each([
    ['no markup', [plain('no markup')]],
    ['', []],
    ['Le fichier part **en clair** — lisible', [plain('Le fichier part '), strong('en clair'), plain(' — lisible')]],
    ['*1980*, *vers 1980*', [emphasis('1980'), plain(', '), emphasis('vers 1980')]],
    ['**a** et *b*', [strong('a'), plain(' et '), emphasis('b')]],
    ['2 * 3 = 6', [plain('2 * 3 = 6')]],
    ['un * seul', [plain('un * seul')]],
    ['****', [plain('****')]],
    ['**a*', [plain('*'), emphasis('a')]],
    ['***a***', [plain('*'), strong('a'), plain('*')]],
  ])('%j', (input, expected) => {
    expect(inlineMarkup(input)).toEqual(expected);
  });
});
