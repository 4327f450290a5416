// The web host's service worker: registered on http/https once the page has loaded; inside the desktop shell every
// registration of the origin is removed, since a worker must never answer for the shell's own assets.
import { recordError } from '../core/error-journal.ts';
import { isDesktopShellAtBoot } from './host.ts';

interface WorkerContainer {
  getRegistrations(): Promise<readonly { unregister(): Promise<boolean> }[]>;
}

/** Removes every registration the page can see; failures are ignored (there is nothing to undo). */
export async function unregisterAllWorkers(container: WorkerContainer | undefined): Promise<void> {
  if (!container) return;
  try {
    const registrations = await container.getRegistrations();
    await Promise.all(registrations.map((registration) => registration.unregister().catch(() => false)));
  } catch {
    // Service workers unavailable here: nothing is registered either.
  }
}

function onPageLoaded(run: () => void): void {
  if (document.readyState === 'complete') run();
  else window.addEventListener('load', run, { once: true });
}

/** Boot step: remove workers inside the shell, register ours on the web host. */
export function setUpServiceWorker(): void {
  if (typeof navigator === 'undefined') return;
  const container = 'serviceWorker' in navigator ? navigator.serviceWorker : undefined;
  if (isDesktopShellAtBoot()) {
    void unregisterAllWorkers(container);
    return;
  }
  if (!container || (location.protocol !== 'http:' && location.protocol !== 'https:')) return;

  // A page that was served by a worker and sees another take over reloads itself, so that it never runs the old
  // interface against the new version's cache. The registration module only sees workers it watched install; a page
  // loaded while the new worker was already waiting learns of the take-over from the controller change alone.
  let reloading = false;
  const reloadOnce = () => {
    if (reloading) return;
    reloading = true;
    location.reload();
  };
  if (container.controller) container.addEventListener('controllerchange', reloadOnce);

  onPageLoaded(() => {
    // The registration module registers `/sw.js` with scope "/" as a classic script. Registration errors are
    // ignored: the interface works without the worker, only offline use is lost.
    import('virtual:pwa-register')
      .then(({ registerSW }) =>
        registerSW({ immediate: true, onNeedReload: reloadOnce, onRegisterError: () => undefined }),
      )
      .catch(() => undefined);
  });
}

interface PersistableStorage {
  persist?: () => Promise<boolean>;
}

/**
 * Boot step: ask the browser to keep the site's storage (the records). A plain "no" is not an error; a refusal that
 * raises is written to the error journal, since it explains records lost to a later clean-up. Never rejects.
 */
export async function requestPersistentStorage(
  storage: PersistableStorage | undefined = typeof navigator === 'undefined' ? undefined : navigator.storage,
  report: typeof recordError = recordError,
): Promise<void> {
  try {
    if (typeof storage?.persist === 'function') await storage.persist();
  } catch (error) {
    const message = error instanceof Error ? error.message : String(error);
    report({ type: 'erreur', message: `persistance-refusee: ${message}`, pile: error instanceof Error ? (error.stack ?? '') : '' });
  }
}
