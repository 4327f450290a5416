// Placeholder until the home screen lands: its owner replaces this file.
import { translate } from '../../i18n/index.ts';

export interface HomeScreenProps {
  onOpenRecord(id: string): void;
  onStartTour(section: string): void;
  onLockNow(): void;
}

export function HomeScreen(_props: HomeScreenProps) {
  return (
    <main className="demarrage">
      <h1>{translate('marque.produit')}</h1>
    </main>
  );
}
