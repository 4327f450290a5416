// Test-only page for the help screens' end-to-end suite: the help dialog, the guide and the home screen with its
// welcome guide, over in-memory services. `?vue=aide|guide|accueil&langue=fr|en` chooses what is drawn. Never part of
// the shipped build.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/style.css';
import { setLocale } from '../ui/i18n/index.ts';
import { Guide } from '../ui/screens/help/Guide.tsx';
import { HelpDialog } from '../ui/screens/help/HelpDialog.tsx';
import { HomeScreen } from '../ui/screens/home/HomeScreen.tsx';
import { AppFrame } from '../ui/screens/root/AppFrame.tsx';
import { LockHooks } from '../ui/screens/root/lock-hooks.ts';
import { fakeRecord, fakeServices } from '../ui/screens/test-support/fake-services.ts';
import type { WorkspaceApi } from '../ui/screens/workspace/contracts.ts';

const params = new URLSearchParams(location.search);
setLocale(params.get('langue') ?? 'fr');
const view = params.get('vue') ?? 'aide';

const services = fakeServices({
  records: [fakeRecord('r-1', 'Rose', 'Lenoir', '1970'), fakeRecord('r-2', 'Marc', 'Dupuis', '1982')],
});

/** What the page did, read by the suite. */
const events = { opened: [] as string[], tours: [] as string[], guideOpened: 0, closed: 0 };
(window as unknown as { helpHarness: unknown }).helpHarness = {
  events,
  records: () => [...services.state.records.values()].map((r) => ({ id: r.id, exemple: r.exemple === true, persons: r.nodes.length })),
};

/** The workspace's two dialogs, opened from a stand-in header button as the workspace does. */
function WorkspaceDialogs() {
  const [dialog, setDialog] = useState<'aide' | 'guide' | null>(view === 'guide' ? 'guide' : 'aide');
  const close = () => {
    events.closed++;
    setDialog(null);
  };
  return (
    <div className="harness-page">
      <button type="button" onClick={() => setDialog('aide')}>
        Aide et légende
      </button>
      {dialog === 'aide' && (
        <HelpDialog
          workspace={{} as WorkspaceApi}
          onClose={close}
          onOpenGuide={() => {
            events.guideOpened++;
            setDialog('guide');
          }}
        />
      )}
      {dialog === 'guide' && (
        <Guide
          workspace={{} as WorkspaceApi}
          onClose={close}
          onStartTour={(section) => events.tours.push(section)}
        />
      )}
    </div>
  );
}

function Page() {
  if (view === 'accueil') {
    return (
      <HomeScreen
        onOpenRecord={(id) => events.opened.push(id)}
        onStartTour={(section) => events.tours.push(section)}
        onLockNow={() => undefined}
      />
    );
  }
  return <WorkspaceDialogs />;
}

createRoot(document.getElementById('racine')!).render(
  <StrictMode>
    <AppFrame services={services} lockHooks={new LockHooks()}>
      <Page />
    </AppFrame>
  </StrictMode>,
);
