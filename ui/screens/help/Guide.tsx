// Placeholder until the guide lands: its owner replaces this file.
import { translate } from '../../i18n/index.ts';
import { Modal } from '../kit/index.ts';
import type { GuideProps } from '../workspace/contracts.ts';

export function Guide({ onClose }: GuideProps) {
  return (
    <Modal title={translate('guide.titre')} onCancel={onClose} backdropCancels width={620}>
      <button type="button" onClick={onClose}>
        {translate('commun.fermer')}
      </button>
    </Modal>
  );
}
