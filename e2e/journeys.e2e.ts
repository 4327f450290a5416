// The acceptance journeys in Chromium on the built web host: one browser profile walks through them in order (a
// second one stands for a new machine where a dossier is restored).
import { afterAll, beforeAll, describe, it } from 'vitest';
import { keyboardDossierJourney, newRun, startOnHome, type Run } from './acceptance.ts';
import { ChromiumJourneyHost } from './app/journeys.ts';
import { webHostBuilt } from './app/hosts.ts';

describe.skipIf(!webHostBuilt())('acceptance journeys, Chromium', () => {
  let run: Run;
  beforeAll(async () => {
    run = newRun(await ChromiumJourneyHost.start());
    await startOnHome(run);
  });
  afterAll(async () => {
    await run?.host.close();
  });

  it('2. builds a family from nothing with the keyboard alone, undoes and redoes across the steps', async () => {
    await keyboardDossierJourney(run).catch(async (e) => {
      await run.host.app.screenshot('parcours-echec');
      throw e;
    });
  });
});
