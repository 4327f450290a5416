// Opening the system's print dialog for the page. In the desktop shell the shell runs its own print operation
// (GTK's dialog, printing the web view); in a browser the browser's dialog prints the page. Either prints the page
// as the print style sheet lays it out: the preview alone, on A4.
import { intlLocale } from '../../i18n/index.ts';
import { isDesktopShell } from '../../platform/host.ts';
import { shellClient } from '../../platform/shell-bridge.ts';

export async function printPage(): Promise<void> {
  if (isDesktopShell()) {
    try {
      await shellClient().call('webview.print');
      return;
    } catch (error) {
      // A shell without the command still prints through the web view's own handling of the page's request.
      console.warn('Impression par le logiciel impossible :', error);
    }
  }
  window.print();
}

/** Today as the header prints it: day on two digits, month in full, year ("14 décembre 2026"). */
export function longDate(time: number): string {
  return new Intl.DateTimeFormat(intlLocale(), { day: '2-digit', month: 'long', year: 'numeric' }).format(new Date(time));
}
