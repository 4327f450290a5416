// Placeholder until the workspace lands: its owner replaces this file.
import { translate } from '../../i18n/index.ts';
import type { WorkspaceProps } from './contracts.ts';

export function Workspace(_props: WorkspaceProps) {
  return (
    <main className="demarrage">
      <h1>{translate('marque.produit')}</h1>
    </main>
  );
}
