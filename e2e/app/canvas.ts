// Verbs of the genogram canvas and the person halo beyond adding relatives (see workspace.ts): link mode from the
// halo's "Lien" menu, pinning and folding from its toolbar, and what the canvas draws. Each verb works by mouse or,
// with `keyboard`, by the keyboard alone.
import { poll, tabTo, type AppDriver, type Name } from './driver.ts';
import type { KeyboardOption } from './root.ts';

export const CANVAS = {
  link: 'Lien',
  linkMenu: 'Choisir le lien à tracer',
  linkBar: 'Tracé d’un lien',
  cancelLink: 'Annuler',
  actions: 'Actions sur la personne',
  pin: 'Fixer la position',
  unpin: 'Position fixée, libérer',
  fold: /^Replier la branche/,
  unfold: /^Branche repliée/,
  rename: 'Renommer la personne',
  remove: 'Supprimer cette personne',
} as const;

/** Chooses a kind of link in the halo's "Lien" menu (and, for an abuse, the selected person's role); link mode then waits. */
export async function startLinkMode(app: AppDriver, entry: Name, role: string | null = null, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  if (keyboard) {
    await tabTo(app, 'button', CANVAS.link, 60);
    await app.press('Enter');
    await app.waitFor('group', CANVAS.linkMenu);
    await moveInListTo(app, entry);
    await app.press('Enter');
    if (role !== null) {
      await moveInListTo(app, role);
      await app.press('Enter');
    }
  } else {
    await app.click('button', CANVAS.link);
    await app.waitFor('group', CANVAS.linkMenu);
    await app.click('button', entry);
    if (role !== null) await app.click('button', role);
  }
  await app.waitFor('region', CANVAS.linkBar);
}

/** Down arrow through an open halo list until the entry has the focus. */
async function moveInListTo(app: AppDriver, entry: Name): Promise<void> {
  for (let i = 0; i < 30; i++) {
    const focused = await app.focused();
    if (typeof entry === 'string' ? focused.name === entry : entry.test(focused.name)) return;
    await app.press('ArrowDown');
  }
  throw new Error(`no entry "${String(entry)}" in the open list`);
}

/**
 * Picks the second person of link mode: a click on its symbol, or (keyboard) the arrow keys from the start person,
 * where the focus waits, then Enter. Ends when link mode is over; a refusal leaves it running (see `linkModeText`).
 */
export async function completeLinkOn(
  app: AppDriver,
  id: string,
  { keyboard = false, arrows = [] }: KeyboardOption & { arrows?: readonly string[] } = {},
): Promise<void> {
  if (keyboard) {
    for (const key of arrows) await app.press(key);
    const focusedId = await app.evaluate<string | null>(`return document.activeElement?.closest('.react-flow__node')?.getAttribute('data-id') ?? null;`);
    if (focusedId !== id) throw new Error(`the arrows led to ${focusedId}, not ${id}`);
    await app.press('Enter');
  } else {
    await clickSymbol(app, id);
  }
}

/** The text of the link-mode bar, or null when no link is pending. */
export async function linkModeText(app: AppDriver): Promise<string | null> {
  if (!(await app.isVisible('region', CANVAS.linkBar))) return null;
  return app.evaluate<string>(`return document.querySelector('.dd-link-bar [role="status"]')?.textContent ?? '';`);
}

/** A click on a symbol of the canvas (a person or a union point), found by its node id. */
export async function clickSymbol(app: AppDriver, id: string): Promise<void> {
  const found = await app.evaluate<boolean>(
    `const node = [...document.querySelectorAll('.react-flow__node')].find((n) => n.getAttribute('data-id') === arguments[0]);
     if (!node) return false;
     node.dispatchEvent(new MouseEvent('click', { bubbles: true }));
     return true;`,
    id,
  );
  if (!found) throw new Error(`no symbol ${id} on the canvas`);
}

/** Presses a button of the halo's actions toolbar, by mouse or by Tab then Enter. */
export async function haloAction(app: AppDriver, name: Name, { keyboard = false }: KeyboardOption = {}): Promise<void> {
  await app.waitFor('toolbar', CANVAS.actions);
  if (keyboard) {
    await tabTo(app, 'button', name, 60);
    await app.press('Enter');
  } else {
    await app.click('button', name);
  }
}

/** Ids of the links drawn on the canvas. */
export async function drawnLinkIds(app: AppDriver): Promise<string[]> {
  return app.evaluate<string[]>(`return [...document.querySelectorAll('.react-flow__edge')].map((edge) => edge.getAttribute('data-id'));`);
}

/** Waits until the canvas draws this many persons. */
export async function waitForPersonCount(app: AppDriver, count: number): Promise<void> {
  await poll(`${count} persons drawn`, () => app.evaluate<boolean>(`return document.querySelectorAll('.react-flow__node-genogram').length === ${count};`), 15_000);
}
