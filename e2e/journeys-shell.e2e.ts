// The acceptance journeys in the real desktop shell under Xvfb: one data folder walks through them in order (a
// second program on a data folder of its own stands for a new machine). Each journey prints its time.
import { afterAll, beforeAll, describe, it } from 'vitest';
import {
  autoLockJourney,
  documentsJourney,
  exchangeJourney,
  keyboardDossierJourney,
  newRun,
  restartJourney,
  startOnHome,
  type Run,
} from './acceptance.ts';
import { ShellJourneyHost } from './app/journeys.ts';
import { shellBuilt } from './app/hosts.ts';

describe.skipIf(!shellBuilt())('acceptance journeys, desktop shell', () => {
  let run: Run;
  const started = Date.now();
  beforeAll(async () => {
    run = newRun(await ShellJourneyHost.start());
    await startOnHome(run);
  });
  afterAll(async () => {
    console.log(`Parcours d’acceptation (shell) : ${((Date.now() - started) / 1000).toFixed(1)} s en tout`);
    await run?.host.close();
  });

  /** A failed journey leaves its screen behind for the report. */
  const step = (journey: (run: Run) => Promise<void>) => async () => {
    await journey(run).catch(async (error) => {
      await run.host.app.screenshot(`parcours-echec-${journey.name}`).catch(() => undefined);
      throw error;
    });
  };

  it('2. builds a family from nothing with the keyboard alone, undoes and redoes across the steps', step(keyboardDossierJourney));
  it('6. locks by itself while a note is being typed; the last keystrokes are there after unlocking', step(autoLockJourney));
  it('3. after a restart and unlock, finds the dossier as left; no name or note readable in the profile', step(restartJourney));
  it('5. prints and exports the image anonymised, and exports the events recap', step(documentsJourney));
  it('4. exports encrypted, restores on a new machine with the passphrase; a damaged plain file is questioned', step(exchangeJourney));
});
