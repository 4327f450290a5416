// The passphrase strength meter under a new-passphrase field. It only informs: the forms enforce the 8-character
// minimum and nothing else.
import { translate } from '../../i18n/index.ts';
import { estimateStrength } from '../../storage/passphrase-strength.ts';

// The bar keeps the rating's own colour; the 12 px line under it takes a darker shade of the same hue, since the
// lighter colours (amber, lime, green) fall below the contrast small text needs on white.
const LINE_SHADES: Readonly<Record<string, string>> = {
  '#dc2626': '#b91c1c',
  '#f59e0b': '#b45309',
  '#65a30d': '#4d7c0f',
  '#16a34a': '#15803d',
};

export function StrengthMeter({ passphrase, id }: { passphrase: string; id?: string }) {
  const strength = estimateStrength(passphrase);
  if (passphrase === '') return null;
  return (
    <div className="kit-strength" id={id}>
      <div className="kit-strength-track" aria-hidden="true">
        <div className="kit-strength-bar" style={{ width: `${strength.percent}%`, backgroundColor: strength.colour }} />
      </div>
      <p className="kit-strength-line" style={{ color: LINE_SHADES[strength.colour] ?? strength.colour }} aria-live="polite">
        {translate('mdp.robustesse', { niveau: strength.label })}
      </p>
    </div>
  );
}
