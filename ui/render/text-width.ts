/** Average glyph advance of the interface font at size 11, used to fit labels without measuring them. */
const ADVANCE_AT_11 = 5.99;

/** Estimated width of a one-line text: characters × 5.99 × size / 11. */
export function estimatedTextWidth(text: string, size = 11): number {
  return ([...text].length * ADVANCE_AT_11 * size) / 11;
}
