// Boot of the interface, run once when the page's script starts.
import { createRoot } from 'react-dom/client';
import '../assets/style.css';
import { startLocale, translate } from './i18n/index.ts';
import { installErrorCapture } from './platform/error-capture.ts';
import { requestPersistentStorage, setUpServiceWorker } from './platform/service-worker.ts';

installErrorCapture();
requestPersistentStorage();
setUpServiceWorker();
startLocale();

// Stands in for the application root until the screens exist.
function Placeholder() {
  return (
    <main className="demarrage">
      <h1>{translate('marque.produit')}</h1>
      <p>v{__APP_VERSION__}</p>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(<Placeholder />);
