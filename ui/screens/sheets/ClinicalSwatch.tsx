// The colour swatch beside a clinical condition, in the colour the symbol uses for it.
import type { ClinicalKey } from '../../model/index.ts';

const SWATCHES: Readonly<Record<ClinicalKey, { readonly colour: string; readonly opacity: number }>> = {
  addiction: { colour: '#b45309', opacity: 0.55 },
  illnessPhysical: { colour: '#dc2626', opacity: 0.55 },
  illnessMental: { colour: '#6d28d9', opacity: 0.55 },
  recovery: { colour: '#047857', opacity: 1 },
};

export function ClinicalSwatch({ clinicalKey }: { clinicalKey: ClinicalKey }) {
  const { colour, opacity } = SWATCHES[clinicalKey];
  return <span className="sheet-swatch" aria-hidden="true" style={{ background: colour, opacity }} />;
}
