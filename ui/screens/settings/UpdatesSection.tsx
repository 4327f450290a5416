// Updates of the desktop shell. Where the shell can replace itself (an image file, or its system package), the
// user checks and installs from here; a plain build says that new versions come by e-mail. The network is touched
// only when "Vérifier maintenant" is pressed.
import { useEffect, useId, useMemo, useState, useSyncExternalStore } from 'react';
import { translate } from '../../i18n/index.ts';
import { shellClient } from '../../platform/shell-bridge.ts';
import { createUpdateController, updateBusy, updateStatusLine, type UpdateController } from '../../platform/update-steps.ts';
import { canInstallUpdates } from './settings-rules.ts';

export interface UpdatesSectionProps {
  version: string;
  /** How the shell was installed; by default asked of the shell. */
  packaging?: () => Promise<unknown>;
  /** The update steps; by default the updater's front-end, loaded on the first check. */
  controller?: UpdateController;
}

const askShellPackaging = () => shellClient().call('app.packaging');

export function UpdatesSection({ version, packaging = askShellPackaging, controller }: UpdatesSectionProps) {
  const titleId = useId();
  // Unknown until the shell answers; a failed answer counts as a build that cannot update itself.
  const [installable, setInstallable] = useState<boolean | null>(null);
  const steps = useMemo(() => controller ?? createUpdateController(), [controller]);
  const state = useSyncExternalStore(steps.subscribe, steps.state, steps.state);

  useEffect(() => {
    let live = true;
    packaging().then(
      (kind) => live && setInstallable(canInstallUpdates(kind)),
      (error: unknown) => {
        console.error('Lecture du mode d’installation impossible :', error);
        if (live) setInstallable(false);
      },
    );
    return () => {
      live = false;
    };
  }, [packaging]);

  const line = updateStatusLine(state);
  const busy = updateBusy(state);

  return (
    <section className="settings-card" aria-labelledby={titleId}>
      <h3 id={titleId} className="settings-card-title">
        {translate('reglages.maj.titre')}
      </h3>
      <p>{translate('reglages.maj.corps', { version })}</p>
      {installable === false && <p>{translate('reglages.maj.parCourriel')}</p>}
      {installable === true && (
        <>
          <p className="settings-update-status" role="status" style={line ? { color: line.colour } : undefined}>
            {line?.text ?? ''}
          </p>
          <div className="settings-buttons">
            <button type="button" className="kit-button" disabled={busy} onClick={() => void steps.check()}>
              {translate('reglages.maj.verifier')}
            </button>
            {state.step === 'disponible' && (
              <button type="button" className="kit-button kit-button-primary" onClick={() => void steps.install()}>
                {translate('reglages.maj.installer')}
              </button>
            )}
          </div>
        </>
      )}
    </section>
  );
}
