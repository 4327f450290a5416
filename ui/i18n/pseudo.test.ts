import { describe, expect, it } from 'vitest';
import { pseudoLocalise } from './pseudo.ts';

describe('pseudoLocalise', () => {
  it.each([
    ['Sans nom', '⟦Šáñš ñøɱ···⟧'],
    ['Foyer {lettre}', '⟦Ƒøýéŕ {lettre}··⟧'],
    ['~{annee}', '⟦~{annee}·⟧'],
    ['', '⟦⟧'],
    ['Décès 2020', '⟦Đéçèš 2020···⟧'],
    ['abcdefghijklmnopqrstuvwxyz', '⟦áƀçđéƒĝĥíĵĸłɱñøþǫŕšŧúṽŵẋýž········⟧'],
    ['ABCDEFGHIJKLMNOPQRSTUVWXYZ', '⟦ÁƁÇĐÉƑĜĤÍĴĶŁṀÑØÞǪŔŠŦÚṼŴẊÝŽ········⟧'],
    ['{a}{b}', '⟦{a}{b}⟧'],
    ['{not a name} ok', '⟦{not a name} øĸ·⟧'],
    ['open { brace', '⟦øþéñ { ƀŕáçé····⟧'],
  ])('%j becomes %j', (input, expected) => {
    expect(pseudoLocalise(input)).toBe(expected);
  });
});
