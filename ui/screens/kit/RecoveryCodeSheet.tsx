// The recovery code, shown once: copy, print the emergency sheet, confirm having noted it. Neither Escape nor a
// click beside the box dismisses it: a stray key must not lose a code that is never shown again.
import { useEffect, useId, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { useServices } from '../root/services.ts';
import { EmergencySheet } from './EmergencySheet.tsx';
import { KeyIcon } from './icons.tsx';
import { journalFailure } from './journal-failure.ts';
import { Modal } from './Modal.tsx';

export const COPIED_LABEL_MS = 2_000;

export interface RecoveryCodeSheetProps {
  code: string;
  /** Called when the user confirms having noted the code. */
  onClose(): void;
}

type CopyState = 'idle' | 'copied' | 'failed';

export function RecoveryCodeSheet({ code, onClose }: RecoveryCodeSheetProps) {
  const services = useServices();
  const [copy, setCopy] = useState<CopyState>('idle');
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const introId = useId();
  const [issuedAt] = useState(() => new Date(services.now()));

  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const copyCode = async () => {
    if (timer.current) clearTimeout(timer.current);
    try {
      const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
      if (!clipboard || typeof clipboard.writeText !== 'function') throw new Error('presse-papiers indisponible');
      await clipboard.writeText(code);
      setCopy('copied');
      timer.current = setTimeout(() => setCopy('idle'), COPIED_LABEL_MS);
    } catch (error) {
      journalFailure('copie-code', error);
      setCopy('failed');
    }
  };

  return (
    <Modal
      title={
        <>
          <span className="kit-title-icon">
            <KeyIcon size={22} />
          </span>
          {translate('code.titre')}
        </>
      }
      describedBy={introId}
      onCancel={undefined}
      escapeCancels={false}
      backdropCancels={false}
      width={420}
      className="kit-recovery-sheet"
    >
      <p id={introId} className="kit-dialog-text">
        {translate('code.intro')}
      </p>
      <p className="kit-recovery-code" role="group" aria-label={translate('code.aria', { code })}>
        <span className="kit-recovery-code-text">{code}</span>
      </p>
      <div className="kit-recovery-actions">
        {/* Focus starts here rather than on "J'ai noté ce code", so that a stray Enter cannot dismiss the code. */}
        <button type="button" className="kit-button" data-autofocus onClick={() => void copyCode()}>
          {copy === 'copied' ? translate('code.copie') : translate('code.copier')}
        </button>
        <button type="button" className="kit-button" onClick={() => void services.host.print()}>
          {translate('fiche.imprimer')}
        </button>
      </div>
      {copy === 'failed' && (
        <p className="kit-recovery-copy-failed" role="alert">
          {translate('code.copieEchouee')}
        </p>
      )}
      <p className="kit-recovery-warning">{translate('code.avertissement')}</p>
      <div className="kit-dialog-buttons">
        <button type="button" className="kit-button kit-button-primary" onClick={onClose}>
          {translate('code.note')}
        </button>
      </div>
      <EmergencySheet code={code} date={issuedAt} />
    </Modal>
  );
}
