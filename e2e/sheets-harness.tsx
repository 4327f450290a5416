// Test-only page for the sheets' end-to-end suite: the person sheet, the link sheet and the household panel over
// the real workspace controller (history, builder, mirrored couple fields) with in-memory services, beside a plain
// stand-in for the canvas: one button per person symbol (with `data-id`), per link and per household, and the
// text each couple line carries. Never part of the shipped build.
import { StrictMode, useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/style.css';
import { fixtures } from '../ui/model/fixtures.ts';
import { describeLink, describeLinkText, householdLabels, isPartnerLink, isPersonNode, personName, type GenogramDocument } from '../ui/model/index.ts';
import { linkDateLabel } from '../ui/render/link-texts.ts';
import type { LayoutRequest } from '../ui/layout/layout-client.ts';
import { ConfirmProvider, useConfirm } from '../ui/screens/kit/index.ts';
import { HeldLayoutPort, WorkspaceHarness } from '../ui/screens/workspace/workspace-harness.ts';
import { HouseholdPanel } from '../ui/screens/sheets/HouseholdPanel.tsx';
import { LinkSheet } from '../ui/screens/sheets/LinkSheet.tsx';
import { PersonSheet } from '../ui/screens/sheets/PersonSheet.tsx';

/** Answers every layout request on the next turn, as the worker would. */
class PromptLayoutPort extends HeldLayoutPort {
  override postMessage(request: LayoutRequest): void {
    super.postMessage(request);
    setTimeout(() => this.replyTo(request), 0);
  }
}

/** The family of the journeys: parents, the patient and her brother; the parents share a household. */
function journeyFamily(): GenogramDocument {
  const doc = fixtures.coupleWithChildren;
  return {
    ...doc,
    nodes: doc.nodes.map((n) =>
      isPersonNode(n) && (n.id === 'node-2' || n.id === 'node-6')
        ? { ...n, data: { metadata: { ...n.data.metadata, household: 'Foyer parental' } } }
        : n,
    ),
  };
}

const confirmHolder: { ask: ((text: string) => Promise<boolean>) | null } = { ask: null };

const harness = await WorkspaceHarness.open(journeyFamily(), {
  environment: {
    layoutPort: new PromptLayoutPort(),
    confirm: (text) => confirmHolder.ask?.(text) ?? Promise.resolve(true),
    timers: { setTimeout: (run, ms) => setTimeout(run, ms), clearTimeout: (handle) => clearTimeout(handle as number) },
  },
});
const controller = harness.controller;

function Canvas() {
  const api = useSyncExternalStore(controller.subscribe, controller.getApi);
  const { document, ops, view } = api;
  const persons = document.nodes.filter(isPersonNode);
  return (
    <div data-visite="canevas" role="region" aria-label="Schéma d’essai" className="harness-canvas">
      <div role="toolbar" aria-label="Historique" className="harness-row">
        <button type="button" onClick={() => ops.undo()} disabled={!view.canUndo}>
          Annuler la dernière action
        </button>
        <button type="button" onClick={() => ops.redo()} disabled={!view.canRedo}>
          Rétablir l'action annulée
        </button>
      </div>
      <h2 className="harness-heading">Personnes</h2>
      <ul className="harness-list">
        {persons.map((person) => (
          <li key={person.id}>
            <button type="button" data-id={person.id} aria-label={`Symbole de ${personName(person)}`} onClick={() => ops.selectPerson(person.id, { openSheet: true })}>
              {personName(person)}
              {person.data.metadata.isPatient ? ' (patient)' : ''}
            </button>
          </li>
        ))}
      </ul>
      <h2 className="harness-heading">Liens</h2>
      <ul className="harness-list">
        {document.edges
          .filter((link) => !(isPartnerLink(link) && link.targetHandle === 'union-left' && document.edges.some((o) => o.target === link.target && o.targetHandle === 'union-right')))
          .map((link) => {
            const text = describeLinkText(describeLink(link, document.nodes, document.edges));
            const label = linkDateLabel(link.data);
            return (
              <li key={link.id}>
                <button type="button" onClick={() => ops.selectLink(link.id)}>
                  {text}
                </button>
                {label && <span className="harness-line-label" data-trait={link.id}>{label}</span>}
              </li>
            );
          })}
      </ul>
      <h2 className="harness-heading">Foyers</h2>
      <ul className="harness-list">
        {householdLabels(document.nodes).map((label) => (
          <li key={label}>
            <button type="button" onClick={() => ops.selectHousehold(label)}>
              {`Foyer « ${label} »`}
            </button>
          </li>
        ))}
      </ul>
    </div>
  );
}

function Panels() {
  const api = useSyncExternalStore(controller.subscribe, controller.getApi);
  confirmHolder.ask = useConfirm();
  const { view } = api;
  return (
    <>
      {view.sheetOpen && view.selectedPersonId && <PersonSheet workspace={api} personId={view.selectedPersonId} />}
      {view.selectedLinkId && <LinkSheet workspace={api} linkId={view.selectedLinkId} />}
      {view.selectedHousehold && <HouseholdPanel workspace={api} label={view.selectedHousehold} />}
    </>
  );
}

function HarnessPage() {
  return (
    <ConfirmProvider>
      <main className="harness-page" data-ecran="dossier">
        <h1 className="harness-title">Fiches — banc d’essai</h1>
        <div className="harness-work">
          <Canvas />
          <Panels />
        </div>
      </main>
    </ConfirmProvider>
  );
}

const style = document.createElement('style');
style.textContent = `
  .harness-page { height: 100vh; display: flex; flex-direction: column; margin: 0; }
  .harness-title { font-size: 18px; margin: 8px 16px; }
  .harness-work { position: relative; flex: 1; overflow: hidden; background: #f3f6f9; }
  .harness-canvas { padding: 12px 16px; height: 100%; box-sizing: border-box; overflow: auto; }
  .harness-row { display: flex; gap: 8px; }
  .harness-heading { font-size: 15px; margin: 12px 0 4px; }
  .harness-list { list-style: none; padding: 0; margin: 0; display: flex; flex-direction: column; gap: 4px; align-items: flex-start; }
  .harness-line-label { margin-left: 8px; font-weight: 600; }
`;
document.head.append(style);

(window as unknown as { sheetsHarness: unknown }).sheetsHarness = {
  document: () => controller.current,
};
createRoot(document.getElementById('racine')!).render(
  <StrictMode>
    <HarnessPage />
  </StrictMode>,
);
document.body.dataset.ready = 'oui';
