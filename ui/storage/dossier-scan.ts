import { FORBIDDEN_NAMES, IMPORT_LIMITS, type TextRef } from './dossier-problems.ts';

/**
 * One bounded pass over the raw text of a file, before it is parsed. Parsing a hostile file (millions of tiny values,
 * thousands of nested arrays) costs far more than checking it: this pass applies the validation's structural limits
 * (values, depth, text and array lengths, members, member names) to the text itself and stops at the first one
 * broken, so such a file is refused without ever being parsed.
 *
 * It counts as the validation counts: every value once, the top value at depth 0, text lengths in UTF-16 code units
 * of the decoded text. It is not a JSON checker: anything it does not recognise ends the pass with no problem, and
 * parsing then refuses the file. So it never refuses a file the validation would accept, and whatever it lets
 * through is bounded by the limits for the parser that follows.
 *
 * One exception to the text length: the `data` member of the top object, where an encrypted file keeps the whole
 * dossier; the dossier inside is scanned in its turn once decrypted.
 */

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const COMMA = 0x2c;
const COLON = 0x3a;

function isSpace(c: number): boolean {
  return c === 0x20 || c === 0x0a || c === 0x0d || c === 0x09;
}

/** The first structural problem of the raw text, or null (including for text that is not JSON). */
export function scanDossierText(text: string): TextRef | null {
  const L = IMPORT_LIMITS;
  const n = text.length;
  // The open containers: true for an object; and how many elements or members each has so far.
  const isObject: boolean[] = [];
  const counts: number[] = [];
  let values = 0;
  let i = 0;
  // The end of the string starting at `start` (just after its quote), and its decoded length; -1 when unterminated.
  let stringUnits = 0;
  let stringEscaped = false;
  const readString = (start: number): number => {
    let units = 0;
    let escaped = false;
    let j = start;
    while (j < n) {
      const c = text.charCodeAt(j);
      if (c === QUOTE) {
        stringUnits = units;
        stringEscaped = escaped;
        return j;
      }
      if (c === BACKSLASH) {
        escaped = true;
        j += text.charCodeAt(j + 1) === 0x75 /* u */ ? 6 : 2;
      } else {
        j++;
      }
      units++;
    }
    return -1;
  };
  const skipSpace = () => {
    while (i < n && isSpace(text.charCodeAt(i))) i++;
  };

  // Value position: a value starts at i (after spaces). `exempt` lifts the text length limit (see above).
  let exempt = false;
  for (;;) {
    skipSpace();
    if (i >= n) return null;
    const depth = isObject.length;
    if (depth > 0 && !isObject[depth - 1] && ++counts[depth - 1] > L.arrayLength) return { key: 'imports.tableauTropGrand' };
    if (++values > L.values) return { key: 'imports.tropDeValeurs' };
    if (depth > L.depth) return { key: 'imports.tropProfond' };
    const c = text.charCodeAt(i);
    let opened = false;
    if (c === OPEN_OBJECT || c === OPEN_ARRAY) {
      isObject.push(c === OPEN_OBJECT);
      counts.push(0);
      i++;
      opened = true;
    } else if (c === QUOTE) {
      const end = readString(i + 1);
      if (end < 0) return null;
      if (stringUnits > L.textLength && !exempt) return { key: 'imports.texteTropLong' };
      i = end + 1;
    } else {
      // A number or a literal: up to the next delimiter. Its spelling is the parser's to judge.
      const start = i;
      while (i < n) {
        const d = text.charCodeAt(i);
        if (d === COMMA || d === CLOSE_ARRAY || d === CLOSE_OBJECT || isSpace(d)) break;
        i++;
      }
      if (i === start) return null;
    }
    exempt = false;

    // After a value, or just inside a container: close containers, then find where the next value goes.
    let expectKey = false;
    for (;;) {
      skipSpace();
      if (i >= n) return null;
      const top = isObject.length - 1;
      if (top < 0) return null; // text after the top value: the parser refuses it
      const d = text.charCodeAt(i);
      if (opened) {
        opened = false;
        if (d === (isObject[top] ? CLOSE_OBJECT : CLOSE_ARRAY)) {
          isObject.pop();
          counts.pop();
          i++;
          continue;
        }
        if (!isObject[top]) break; // first element of an array
        expectKey = true;
        break;
      }
      if (d === COMMA) {
        i++;
        expectKey = isObject[top];
        break;
      }
      if (d === (isObject[top] ? CLOSE_OBJECT : CLOSE_ARRAY)) {
        isObject.pop();
        counts.pop();
        i++;
        continue;
      }
      return null;
    }

    if (expectKey) {
      skipSpace();
      if (text.charCodeAt(i) !== QUOTE) return null;
      const top = isObject.length - 1;
      if (++counts[top] > L.members) return { key: 'imports.tropDeProprietes' };
      const end = readString(i + 1);
      if (end < 0) return null;
      if (stringUnits > L.memberNameLength) return { key: 'imports.cleTropLongue' };
      let name = text.slice(i + 1, end);
      if (stringEscaped) {
        try {
          name = JSON.parse(text.slice(i, end + 1)) as string;
        } catch {
          return null;
        }
      }
      if (FORBIDDEN_NAMES.has(name)) return { key: 'imports.cleReservee' };
      exempt = top === 0 && name === 'data';
      i = end + 1;
      skipSpace();
      if (text.charCodeAt(i) !== COLON) return null;
      i++;
    }
  }
}
