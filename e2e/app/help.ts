// Verbs of the help dialog and the guide, for journeys in both hosts.
import { tabTo, type AppDriver } from './driver.ts';
import type { KeyboardOption } from './root.ts';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { TOURS } from '../../ui/screens/help/tours.ts';
import { nameMatches, poll, projectRoot, type Name } from './driver.ts';
import { focusPersonWithKeys } from './keyboard.ts';
import type { PlaywrightDriver } from './playwright-driver.ts';
import type { ShellDriver } from './shell-driver.ts';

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

// The guided tours, by mouse or with the keyboard alone. A tour's steps point at elements marked `data-visite`: the
// verbs find the step's target by that mark, as the tour itself does, and use it as a user would (a click on it, or
// the keys that reach and activate it).

export const HELP = {
  guide: 'Guide d’utilisation',
  discover: 'Découvrir',
  example: 'Voir un exemple',
  closeGuide: 'Fermer le guide',
  helpButton: 'Aide et légende',
  helpDialog: 'Aide & repères',
  tour: 'Un exemple, pas à pas',
  next: 'Suivant',
  start: 'Commencer',
  quit: 'Quitter la visite',
} as const;

const french = JSON.parse(readFileSync(join(projectRoot, 'ui', 'i18n', 'fr.json'), 'utf8')) as Record<string, string>;
const english = JSON.parse(readFileSync(join(projectRoot, 'ui', 'i18n', 'en.json'), 'utf8')) as Record<string, string>;

/** The English text of a French interface text (the same key in the other dictionary), placeholders filled. */
export function inEnglish(text: string, values: Record<string, string> = {}): string {
  const key = Object.keys(french).find((k) => french[k] === text);
  if (!key || english[key] === undefined) throw new Error(`no English text for «${text}»`);
  return english[key].replace(/\{(\w+)\}/g, (_, name: string) => values[name] ?? `{${name}}`);
}

/** The guide's sections in order: id and French title. */
export function tourSections(): { id: string; title: string }[] {
  return Object.keys(TOURS).map((id) => ({ id, title: french[`guide.${id}.titre`] }));
}

async function pressButton(app: AppDriver, name: Name, keyboard: boolean, maxTabs = 80): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', name, maxTabs);
    await app.press('Enter');
  } else await app.click('button', name);
}

/** The guide opened: from home by "Découvrir", from a workspace through the help dialog's guide button. */
export async function openGuide(app: AppDriver, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  const onHome = await app.evaluate<boolean>(`return !!document.querySelector('[data-ecran="accueil"]');`);
  if (onHome) await pressButton(app, HELP.discover, keyboard);
  else {
    // From a symbol of a large family, Tab goes through every line and symbol before the header.
    await pressButton(app, HELP.helpButton, keyboard, 300);
    await app.waitFor('dialog', HELP.helpDialog);
    await pressButton(app, HELP.guide, keyboard, 40);
  }
  await app.waitFor('dialog', HELP.guide);
}

/** In the open guide: a section chosen in the table of contents, then its "Un exemple, pas à pas". */
export async function startTourFromGuide(app: AppDriver, sectionTitle: string, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  // A section may share its title with a button of the screen under the guide ("Analyse", "Calques"): the mouse
  // takes the one of the table of contents.
  if (keyboard) await pressButton(app, sectionTitle, true, 40);
  else await clickWithin(app, 'nav.guide-toc', sectionTitle);
  await poll(`section «${sectionTitle}» shown`, () =>
    app.evaluate<boolean>(`return [...document.querySelectorAll('.guide-body h2, .guide-body h3, [role="dialog"] h3')].some((h) => h.textContent.trim() === arguments[0]);`, sectionTitle),
  ).catch(() => undefined);
  await pressButton(app, HELP.tour, keyboard, 40);
  await app.waitForGone('dialog', HELP.guide);
}

export interface TourBubble {
  step: string;
  position: string;
  text: string;
}

/** The tour's bubble as shown (its step id, "Étape n sur N" and text), or null when no tour runs. */
export async function tourBubble(app: AppDriver): Promise<TourBubble | null> {
  return app.evaluate<TourBubble | null>(
    `const bubble = document.querySelector('[role="dialog"][data-etape]');
     if (!bubble) return null;
     return {
       step: bubble.getAttribute('data-etape'),
       position: bubble.querySelector('.tour-bubble__position')?.textContent ?? '',
       text: bubble.querySelector('.tour-bubble__text')?.textContent ?? '',
     };`,
  );
}

/** A real click on the button named `name` (its text) inside the element `container` (a CSS selector). */
export async function clickWithin(app: AppDriver, container: string, name: string): Promise<void> {
  if (app.host === 'chromium') {
    await (app as PlaywrightDriver).page.locator(container).getByRole('button', { name, exact: true }).first().click();
    return;
  }
  const session = (app as ShellDriver).session;
  const element = await poll(`button «${name}» in ${container}`, () =>
    session.executeScript<Record<string, string> | null>(
      `const box = document.querySelector(arguments[0]);
       return box ? [...box.querySelectorAll('button')].find((b) => b.textContent.replace(/\\s+/g, ' ').trim() === arguments[1]) || null : null;`,
      [container, name],
    ),
  );
  await session.request('POST', `/element/${Object.values(element)[0]}/click`, {});
}

/** A real click on the (first visible) element carrying the mark, in either host. */
export async function clickMarked(app: AppDriver, mark: string): Promise<void> {
  const selector = `[data-visite="${mark}"]`;
  if (app.host === 'chromium') {
    await (app as PlaywrightDriver).page.locator(selector).first().click();
    return;
  }
  const session = (app as ShellDriver).session;
  const found = (await poll(`element marked ${mark}`, () => session.request('POST', '/element', { using: 'css selector', value: selector }).catch(() => null))) as Record<string, string>;
  await session.request('POST', `/element/${Object.values(found)[0]}/click`, {});
}

/** The focus moved onto the marked element (or inside it) with the keys, then Enter. */
export async function activateMarkedWithKeys(app: AppDriver, mark: string): Promise<void> {
  if (mark === 'canevas-patient') {
    const id = await poll('the patient drawn', () =>
      app.evaluate<string | null>(`return document.querySelector('[data-visite="canevas-patient"]')?.closest('.react-flow__node')?.getAttribute('data-id') ?? null;`),
    );
    await focusPersonWithKeys(app, id);
    await app.press('Enter');
    return;
  }
  const holds = () =>
    app.evaluate<{ inside: boolean; inMenu: boolean }>(
      `const active = document.activeElement;
       return { inside: !!active?.closest('[data-visite="' + arguments[0] + '"]'), inMenu: !!active?.closest('[role="menu"]') };`,
      mark,
    );
  for (let i = 0; i < 150; i++) {
    const where = await holds();
    if (where.inside) {
      await app.press('Enter');
      return;
    }
    // Inside an open menu the arrows move between its entries (Tab would close it).
    await app.press(where.inMenu ? 'ArrowDown' : 'Tab');
  }
  throw new Error(`the keys never reached the element marked ${mark}`);
}

/**
 * Plays the tour that just started, step by step, to its end: an action step by using its target, a landmark by
 * "Suivant" (or "Commencer" on the last step). Returns the bubbles seen, one per step.
 */
export async function playTour(app: AppDriver, sectionId: string, { keyboard = false }: KeyboardOption = {}): Promise<TourBubble[]> {
  const steps = TOURS[sectionId].steps;
  const seen: TourBubble[] = [];
  for (let index = 0; index < steps.length; index++) {
    const step = steps[index];
    const wanted = `${sectionId}#${index}`;
    const bubble = await poll(`bubble of step ${index + 1} of ${sectionId}`, async () => {
      const shown = await tourBubble(app);
      return shown && shown.step.endsWith(String(index)) && shown.position === `Étape ${index + 1} sur ${steps.length}` ? shown : null;
    }, 20_000).catch(async (error: Error) => {
      throw new Error(`${error.message} (${wanted}; shown: ${JSON.stringify(await tourBubble(app))})`);
    });
    seen.push(bubble);
    // The step's target spotlighted before it is used.
    await poll(`target ${step.target} shown`, () =>
      app.evaluate<boolean>(`const el = document.querySelector('[data-visite="' + arguments[0] + '"]'); if (!el) return false; const r = el.getBoundingClientRect(); return r.width > 0 && r.height > 0;`, step.target),
    );
    if (step.type === 'action') {
      // Used once nothing else is drawn over it: an example just opened is drawn on one spot until its layout lands.
      await poll(`target ${step.target} uncovered`, () =>
        app.evaluate<boolean>(
          `const el = document.querySelector('[data-visite="' + arguments[0] + '"]');
           const r = el.getBoundingClientRect();
           const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
           return !!top && (el.contains(top) || top.contains(el));`,
          step.target,
        ),
        20_000,
      );
      if (keyboard) await activateMarkedWithKeys(app, step.target);
      else await clickMarked(app, step.target);
    } else {
      const button = index === steps.length - 1 ? HELP.start : HELP.next;
      if (keyboard) {
        if (!nameMatches((await app.focused()).name, button) || !(await inBubble(app))) await tabToBubbleButton(app, button);
        await app.press('Enter');
      } else {
        // The bubble glides to its place beside a panel sliding in: it is clicked once it stands still.
        await bubbleAtRest(app);
        await app.click('button', button);
      }
    }
    const passed = async () => {
      const shown = await tourBubble(app);
      return shown === null || shown.position !== bubble.position || shown.step !== bubble.step;
    };
    await poll(`step ${index + 1} of ${sectionId} passed`, passed, 10_000);
  }
  await poll(`tour ${sectionId} ended`, async () => (await tourBubble(app)) === null, 10_000);
  return seen;
}

/** Waits until the tour's bubble has kept the same place for a tenth of a second. */
async function bubbleAtRest(app: AppDriver): Promise<void> {
  const place = () =>
    app.evaluate<string>(`const b = document.querySelector('[role="dialog"][data-etape]'); if (!b) return ''; const r = b.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round).join(',');`);
  let last = await place();
  await poll('the tour bubble at rest', async () => {
    await new Promise((r) => setTimeout(r, 100));
    const now = await place();
    const still = now === last;
    last = now;
    return still;
  }, 5_000);
}

async function inBubble(app: AppDriver): Promise<boolean> {
  return app.evaluate<boolean>(`return !!document.activeElement?.closest('[role="dialog"][data-etape]');`);
}

async function tabToBubbleButton(app: AppDriver, button: string): Promise<void> {
  for (let i = 0; i < 150; i++) {
    if ((await inBubble(app)) && nameMatches((await app.focused()).name, button)) return;
    await app.press('Tab');
  }
  throw new Error(`Tab never reached the tour's «${button}»`);
}
