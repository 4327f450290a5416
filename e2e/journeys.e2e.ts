// The acceptance journeys in Chromium on the built web host: one browser profile walks through them in order (a
// second one stands for a new machine where a dossier is restored). Each journey prints its time.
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
import { ChromiumJourneyHost } from './app/journeys.ts';
import { webHostBuilt } from './app/hosts.ts';

describe.skipIf(!webHostBuilt())('acceptance journeys, Chromium', () => {
  let run: Run;
  const started = Date.now();
  beforeAll(async () => {
    run = newRun(await ChromiumJourneyHost.start());
    await startOnHome(run);
  });
  afterAll(async () => {
    console.log(`Parcours d’acceptation (chromium) : ${((Date.now() - started) / 1000).toFixed(1)} s en tout`);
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
