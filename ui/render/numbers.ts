/** Rounds to 2 decimals (anchor abscissas, strand coordinates). */
export function round2(value: number): number {
  const rounded = Math.round(value * 100) / 100;
  return Object.is(rounded, -0) ? 0 : rounded;
}

/** A number written as a plain decimal for SVG markup: at most 2 decimals, no exponent, no trailing zeros. */
export function formatNumber(value: number): string {
  if (!Number.isFinite(value)) return '0';
  return String(round2(value));
}
