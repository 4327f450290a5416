// Placeholder until the help dialog lands: its owner replaces this file. A plain modal with a close button, so the
// workspace's "?" button opens something and Escape, focus and the key gate can be exercised.
import { translate } from '../../i18n/index.ts';
import { Modal } from '../kit/index.ts';
import type { HelpDialogProps } from '../workspace/contracts.ts';

export function HelpDialog({ onClose, onOpenGuide }: HelpDialogProps) {
  return (
    <Modal title={translate('app.aide')} onCancel={onClose} backdropCancels width={620}>
      <p>
        <button type="button" onClick={onOpenGuide}>
          {translate('guide.titre')}
        </button>
      </p>
      <button type="button" onClick={onClose}>
        {translate('commun.fermer')}
      </button>
    </Modal>
  );
}
