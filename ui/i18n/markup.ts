// The only markup dictionary texts carry: **strong** and *emphasis*, no nesting, no escape.

export type MarkupRun = { readonly kind: 'plain' | 'strong' | 'emphasis'; readonly text: string };

// Alternation order matters: at any position the strong form is tried before the emphasis form.
const MARKUP = /\*\*([^*]+)\*\*|\*([^*]+)\*/g;

export function inlineMarkup(text: string): MarkupRun[] {
  const runs: MarkupRun[] = [];
  let at = 0;
  for (const match of text.matchAll(MARKUP)) {
    if (match.index > at) runs.push({ kind: 'plain', text: text.slice(at, match.index) });
    if (match[1] !== undefined) runs.push({ kind: 'strong', text: match[1] });
    else runs.push({ kind: 'emphasis', text: match[2] });
    at = match.index + match[0].length;
  }
  if (at < text.length) runs.push({ kind: 'plain', text: text.slice(at) });
  return runs;
}
