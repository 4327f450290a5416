// Verbs of the help dialog and the guide, for journeys in both hosts.
import { tabTo, type AppDriver } from './driver.ts';
import type { KeyboardOption } from './root.ts';

export const GUIDE = {
  title: 'Guide d’utilisation',
  close: 'Fermer le guide',
  example: 'Voir un exemple',
  start: 'Commencer',
  next: 'Suivant',
  previous: 'Précédent',
  tour: 'Un exemple, pas à pas',
  helpTitle: 'Aide & repères',
  helpClose: "Fermer l'aide",
} as const;

/**
 * Closes the guide that opens by itself at the first visit of home, when it is shown (it is drawn together with the
 * home screen, so there is nothing to wait for); closing it marks the welcome as seen for later visits.
 */
export async function closeWelcomeGuide(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<boolean> {
  if (!(await app.isVisible('dialog', GUIDE.title))) return false;
  if (keyboard) await app.press('Escape');
  else await app.click('button', GUIDE.close);
  await app.waitForGone('dialog', GUIDE.title);
  return true;
}

/** Guide on home → "Voir un exemple" → the example dossier's workspace. */
export async function openExampleFromGuide(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await app.waitFor('dialog', GUIDE.title);
  if (keyboard) {
    await tabTo(app, 'button', GUIDE.example);
    await app.press('Enter');
  } else {
    await app.click('button', GUIDE.example);
  }
  await app.waitForScreen('dossier', { timeoutMs: 60_000 });
}
