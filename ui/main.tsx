// Boot of the interface, run once when the page's script starts: the error journal's capture, the storage
// persistence request, the service worker (removed inside the shell, registered on the web host), then the root,
// inside the outer error boundary.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../assets/style.css';
import { startLocale } from './i18n/index.ts';
import { installCloseHook } from './platform/close-guard.ts';
import { installErrorCapture } from './platform/error-capture.ts';
import { downloadJournal } from './platform/journal-download.ts';
import { requestPersistentStorage, setUpServiceWorker } from './platform/service-worker.ts';
import type { ShowMessage } from './screens/kit/MessageBox.tsx';
import { ErrorBoundary } from './screens/root/ErrorBoundary.tsx';
import { Root } from './screens/root/Root.tsx';
import { realServices } from './screens/root/services.ts';

installErrorCapture();
installCloseHook();
void requestPersistentStorage();
setUpServiceWorker();
startLocale();

// The storage layer's file host reports through the in-app message box; messages sent before it is drawn wait.
let showMessage: ShowMessage | null = null;
const waiting: string[] = [];
const services = realServices((message) => {
  if (showMessage) void showMessage(message);
  else waiting.push(message);
});
const connectMessageBox = (show: ShowMessage | null) => {
  showMessage = show;
  if (show) for (const message of waiting.splice(0)) void show(message);
};

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <ErrorBoundary downloadJournal={() => downloadJournal()}>
      <Root services={services} connectMessageBox={connectMessageBox} />
    </ErrorBoundary>
  </StrictMode>,
);
