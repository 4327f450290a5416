// Mechanical pseudo-locale: every ASCII letter swapped for an accented look-alike, the text padded by about 30 %
// and wrapped in brackets, so untranslated, truncated or concatenated texts stand out on screen.

const LOWER = 'áƀçđéƒĝĥíĵĸłɱñøþǫŕšŧúṽŵẋýž';
const UPPER = 'ÁƁÇĐÉƑĜĤÍĴĶŁṀÑØÞǪŔŠŦÚṼŴẊÝŽ';

const lookAlike = new Map<string, string>();
for (let i = 0; i < 26; i += 1) {
  lookAlike.set(String.fromCharCode(97 + i), [...LOWER][i]);
  lookAlike.set(String.fromCharCode(65 + i), [...UPPER][i]);
}

/** A placeholder runs from `{` to the next `}`; it must survive untouched so substitution still works. */
const PLACEHOLDER = /\{[^}]*\}/g;

function swapLetters(stretch: string): string {
  return stretch.replace(/[A-Za-z]/g, (letter) => lookAlike.get(letter) ?? letter);
}

export function pseudoLocalise(text: string): string {
  let out = '';
  let at = 0;
  let visibleLength = 0;
  for (const match of text.matchAll(PLACEHOLDER)) {
    const stretch = text.slice(at, match.index);
    out += swapLetters(stretch) + match[0];
    visibleLength += stretch.length;
    at = match.index + match[0].length;
  }
  const rest = text.slice(at);
  out += swapLetters(rest);
  visibleLength += rest.length;
  return `⟦${out}${'·'.repeat(Math.ceil(0.3 * visibleLength))}⟧`;
}

/** The pseudo dictionary: the French one, key for key, through `pseudoLocalise`. */
export function pseudoDictionary(french: Readonly<Record<string, string>>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [key, text] of Object.entries(french)) out[key] = pseudoLocalise(text);
  return out;
}
