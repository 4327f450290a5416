// The printable emergency sheet of a recovery code. Hidden on screen; while it is in the page, printing prints it
// alone (see kit.css), on A4 portrait.
import { createPortal } from 'react-dom';
import { intlLocale, translate } from '../../i18n/index.ts';

export function emergencySheetDate(date: Date): string {
  return new Intl.DateTimeFormat(intlLocale(), { day: '2-digit', month: 'long', year: 'numeric' }).format(date);
}

export function EmergencySheet({ code, date }: { code: string; date: Date }) {
  const sheet = (
    <section className="kit-emergency-sheet" aria-hidden="true">
      <h1 className="kit-emergency-title">{translate('fiche.titre')}</h1>
      <p>{translate('fiche.intro')}</p>
      <p>
        {translate('fiche.praticien')} {'_'.repeat(30)}
      </p>
      <p className="kit-emergency-label">{translate('fiche.codeLabel')}</p>
      <p className="kit-emergency-code">{code}</p>
      <p>{translate('fiche.mode')}</p>
      <p className="kit-emergency-instruction">{translate('fiche.consigne')}</p>
      <p>{translate('fiche.etabliLe', { date: emergencySheetDate(date) })}</p>
    </section>
  );
  return typeof document === 'undefined' ? sheet : createPortal(sheet, document.body);
}
