// Node and link ids come from dossier files: any text at all. Before one reaches an element id or a `url(#…)`
// reference it is turned into a form that cannot break out of it (lookups by id compare texts, see canvas-dom.ts).

/**
 * An element id made only of letters, digits and hyphens: every other character (the underscore included, so
 * that the mapping stays one to one) is written as `_` and its code in hexadecimal, then `_`.
 */
export function domSafeId(id: string): string {
  let out = 'dd-';
  for (const char of id) {
    if (/^[A-Za-z0-9-]$/.test(char)) out += char;
    else out += `_${char.codePointAt(0)!.toString(16)}_`;
  }
  return out;
}
