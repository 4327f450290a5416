// The screen on which one record is edited: the header bar, the canvas region (history toolbar, canvas, halo,
// link-mode bar), the side panels and inspectors, and the workspace's dialogs. Everything it knows lives in the
// controller; this component wires the controller to the services, the kit's dialogs and the keyboard.
import { useEffect, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { recordError } from '../../core/error-journal.ts';
import { translate } from '../../i18n/index.ts';
import { householdMembers, patientIdOf } from '../../model/index.ts';
import { flushBeforeClose } from '../../platform/close-guard.ts';
import { downloadBlob } from '../../platform/downloads.ts';
import { findCanvasElement } from '../canvas/canvas-dom.ts';
import { GenogramCanvas } from '../canvas/GenogramCanvas.tsx';
import { EventsRecap } from '../documents/EventsRecap.tsx';
import { exportImage } from '../documents/image-export.ts';
import { PrintPreview } from '../documents/PrintPreview.tsx';
import { Halo } from '../halo/Halo.tsx';
import { LinkModeBar } from '../halo/LinkModeBar.tsx';
import { Guide } from '../help/Guide.tsx';
import { HelpDialog } from '../help/HelpDialog.tsx';
import { anyModalOpen, DuplicateDialog, useConfirm, useLocaleRender, useMessageBox, usePasswordPrompt } from '../kit/index.ts';
import { AnalysisPanel } from '../panels/AnalysisPanel.tsx';
import { LayersPanel } from '../panels/LayersPanel.tsx';
import { useBeforeLock } from '../root/lock-hooks.ts';
import { useServices } from '../root/services.ts';
import { HouseholdPanel } from '../sheets/HouseholdPanel.tsx';
import { LinkSheet } from '../sheets/LinkSheet.tsx';
import { PersonSheet } from '../sheets/PersonSheet.tsx';
import { CANVAS_HOOKS, OVERLAY_ATTRIBUTE, type WorkspaceApi, type WorkspaceProps } from './contracts.ts';
import { WorkspaceController } from './workspace-controller.ts';
import { useCanvasApi } from './use-canvas-api.ts';
import { handleWorkspaceKey } from './workspace-keys.ts';
import { workspaceLayoutPort } from './layout-port.ts';
import { HistoryToolbar, WorkspaceHeader } from './WorkspaceHeader.tsx';
import './workspace.css';

// Presses on these do not count as a press outside the sheet: the panels themselves, the canvas, dialogs, menus,
// lists and the overlays (tour bubble, badge popover).
const INSIDE = `.inspector-panel, [role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"], [${OVERLAY_ATTRIBUTE}]`;

const noSubscription = () => () => undefined;
const noApi = () => null;

export function Workspace({ recordId, onBack, onOpenRecord, onStartTour }: WorkspaceProps) {
  useLocaleRender();
  const services = useServices();
  const confirm = useConfirm();
  const alert = useMessageBox();
  const askPassword = usePasswordPrompt();
  // The latest callbacks, read when used: the controller lives as long as the record is open.
  const latest = useRef({ onBack, onOpenRecord, onStartTour, confirm, alert, askPassword });
  latest.current = { onBack, onOpenRecord, onStartTour, confirm, alert, askPassword };
  const [controller, setController] = useState<WorkspaceController | null>(null);

  useEffect(() => {
    let closed = false;
    const created = new WorkspaceController({
      services,
      confirm: (text) => latest.current.confirm(text),
      alert: (text) => latest.current.alert(text),
      askPassword: (message) => latest.current.askPassword(message),
      journal: (message, stack) => recordError({ type: 'erreur', message, pile: stack }),
      layoutPort: workspaceLayoutPort(),
      modalOpen: anyModalOpen,
      navigation: {
        back: () => latest.current.onBack(),
        openRecord: (id) => latest.current.onOpenRecord(id),
        startTour: (section) => latest.current.onStartTour(section),
      },
      exportImage: async (api: WorkspaceApi) => {
        await exportImage(
          {
            nodes: api.printable.nodes,
            edges: api.printable.edges,
            anonymise: api.printable.anonymised,
            evenements: api.view.eventsShown,
            patient: { firstName: api.title.realFirstName, lastName: api.title.realLastName },
          },
          {
            now: () => services.now(),
            download: downloadBlob,
            alert: (message) => void latest.current.alert(message),
            journal: (message, stack) => {
              console.error(message);
              recordError({ type: 'erreur', message, pile: stack });
            },
          },
        );
      },
    });
    setController(created);
    void created.open(recordId).then((opened) => {
      if (!opened && !closed) latest.current.onBack();
    });
    // Saves wait for a pause in the changes: a page being hidden or left writes what waits at once.
    const onHidden = () => {
      if (document.visibilityState === 'hidden') void created.saveNow();
    };
    const onLeave = () => void created.saveNow();
    document.addEventListener('visibilitychange', onHidden);
    window.addEventListener('pagehide', onLeave);
    // The desktop window waits for this before it closes: the record and the pending backup are written.
    const forgetCloseFlush = flushBeforeClose(() => created.flush());
    return () => {
      closed = true;
      forgetCloseFlush();
      document.removeEventListener('visibilitychange', onHidden);
      window.removeEventListener('pagehide', onLeave);
      void created.close();
    };
  }, [recordId, services]);

  useBeforeLock(async () => {
    await controller?.flush();
  });

  const api = useSyncExternalStore(controller?.subscribe ?? noSubscription, controller?.getApi ?? noApi);
  if (!controller || !api || !api.view.loaded) {
    return (
      <main className="ws ws--loading">
        <p className="ws-loading" role="status">
          {translate('app.chargement')}
        </p>
      </main>
    );
  }
  return <LoadedWorkspace controller={controller} api={api} />;
}

function LoadedWorkspace({ controller, api }: { controller: WorkspaceController; api: WorkspaceApi }) {
  const region = useRef<HTMLElement>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const { view, ops, title, displayed } = api;
  const canvasApi = useCanvasApi(api, controller.isFieldChange(api));

  // A dossier opened from the keyboard ("Créer le dossier", Enter in the list) leaves the focus on the page body,
  // far from the drawing: it goes to the patient's symbol, where the keyboard commands start. Never taken from
  // anything else that holds it.
  // The view is left as the canvas fitted it: a patient not drawn yet is waited for a few frames, never panned to.
  useEffect(() => {
    let framesLeft = 30;
    let frame = 0;
    const focusPatient = () => {
      const active = document.activeElement;
      if (active !== null && active !== document.body) return;
      const patient = patientIdOf(controller.getApi().document.nodes);
      const symbol = patient === undefined || !region.current ? null : findCanvasElement(region.current, '.react-flow__node', patient);
      if (symbol instanceof HTMLElement) symbol.focus({ preventScroll: true });
      else if (patient !== undefined && --framesLeft > 0) frame = requestAnimationFrame(focusPatient);
    };
    frame = requestAnimationFrame(focusPatient);
    return () => cancelAnimationFrame(frame);
  }, [controller]);

  // Keys on the whole window; the handler decides which layer a key belongs to.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      handleWorkspaceKey(event, {
        controller,
        modalOpen: anyModalOpen,
        region: () => region.current,
        activeElement: () => document.activeElement,
      });
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [controller]);

  // A press outside the inspectors closes the sheet and lets the link and household go.
  const inspectorOpen = view.sheetOpen || view.selectedLinkId !== null || view.selectedHousehold !== null;
  useEffect(() => {
    if (!inspectorOpen) return undefined;
    const onPress = (event: PointerEvent) => {
      const target = event.target as Element | null;
      if (!target || !(target instanceof Element)) return;
      if (target.closest(INSIDE) || region.current?.contains(target)) return;
      controller.closeInspectors();
    };
    document.addEventListener('pointerdown', onPress);
    return () => document.removeEventListener('pointerdown', onPress);
  }, [controller, inspectorOpen]);

  const personShown = view.sheetOpen && view.selectedPersonId !== null && displayed.persons.some((p) => p.id === view.selectedPersonId);
  const householdShown = view.selectedHousehold !== null && householdMembers(api.document.nodes, view.selectedHousehold).length > 0;

  let dialog: ReactNode = null;
  switch (view.dialog) {
    case 'help':
      dialog = <HelpDialog workspace={api} onClose={() => ops.closeDialog()} onOpenGuide={() => ops.openDialog('guide')} />;
      break;
    case 'guide':
      dialog = <Guide workspace={api} onClose={() => ops.closeDialog()} onStartTour={(section) => ops.startTour(section)} />;
      break;
    case 'print':
      dialog = <PrintPreview workspace={api} onClose={() => ops.closeDialog()} />;
      break;
    case 'events':
      dialog = <EventsRecap workspace={api} onClose={() => ops.closeDialog()} />;
      break;
    case 'duplicate':
      dialog = <DuplicateFlow controller={controller} />;
      break;
  }

  return (
    <main className="ws">
      <WorkspaceHeader workspace={api} onImport={() => fileInput.current?.click()} onDuplicate={() => ops.openDialog('duplicate')} />
      <input
        ref={fileInput}
        type="file"
        accept=".json,application/json"
        className="ws-visually-hidden"
        tabIndex={-1}
        aria-hidden="true"
        onChange={(event) => {
          const file = event.target.files?.[0];
          // Reset at once, so choosing the same file again is heard.
          event.target.value = '';
          if (file) void ops.importDossier(file);
        }}
      />
      <div className="ws-body">
        <section
          ref={region}
          className="ws-canvas-region"
          role="region"
          aria-label={title.named ? translate('app.canevasAria', { nom: title.name }) : translate('app.canevasAriaSansNom')}
          data-visite={CANVAS_HOOKS.region}
        >
          <HistoryToolbar workspace={api} />
          <GenogramCanvas workspace={canvasApi}>
            <Halo workspace={api} />
          </GenogramCanvas>
          <LinkModeBar workspace={api} />
        </section>
        {view.analysisOpen && <AnalysisPanel workspace={api} />}
        {view.layersOpen && <LayersPanel workspace={api} />}
        {personShown && <PersonSheet workspace={api} personId={view.selectedPersonId!} />}
        {view.selectedLinkId !== null && <LinkSheet workspace={api} linkId={view.selectedLinkId} />}
        {householdShown && <HouseholdPanel workspace={api} label={view.selectedHousehold!} />}
      </div>
      {dialog}
    </main>
  );
}

function DuplicateFlow({ controller }: { controller: WorkspaceController }) {
  const alert = useMessageBox();
  const [initial] = useState(() => controller.duplicateIdentity());
  return (
    <DuplicateDialog
      initial={initial}
      onCancel={() => controller.ops.closeDialog()}
      onConfirm={async (identity) => {
        let id: string;
        try {
          id = await controller.duplicate(identity);
        } catch (error) {
          console.error('Duplication du dossier impossible :', error);
          await alert(translate('dossier.dupliquer.echec'));
          return;
        }
        controller.ops.closeDialog();
        controller.openRecord(id);
      }}
    />
  );
}
