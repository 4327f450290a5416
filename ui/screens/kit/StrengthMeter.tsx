// The passphrase strength meter under a new-passphrase field. It only informs: the forms enforce the 8-character
// minimum and nothing else.
import { translate } from '../../i18n/index.ts';
import { estimateStrength } from '../../storage/passphrase-strength.ts';

export function StrengthMeter({ passphrase, id }: { passphrase: string; id?: string }) {
  const strength = estimateStrength(passphrase);
  if (passphrase === '') return null;
  return (
    <div className="kit-strength" id={id}>
      <div className="kit-strength-track" aria-hidden="true">
        <div className="kit-strength-bar" style={{ width: `${strength.percent}%`, backgroundColor: strength.colour }} />
      </div>
      <p className="kit-strength-line" style={{ color: strength.colour }} aria-live="polite">
        {translate('mdp.robustesse', { niveau: strength.label })}
      </p>
    </div>
  );
}
