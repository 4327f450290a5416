// Verbs of the workspace with the keyboard alone, as a clinician who never takes the mouse works: Tab into the
// canvas, the arrows from symbol to symbol, Enter to select (the halo takes the focus), Tab through the halo,
// the arrows through its lists, typing into the name field, the arrows through a closed list box of a sheet.
// Reading the page (who has the focus, where symbols stand) is allowed; acting on it goes through keys only.
import { poll, tabTo, type AppDriver, type Name, nameMatches } from './driver.ts';
import { drawnNames, drawnPersonIds, WORKSPACE } from './workspace.ts';

/** The canvas node (person or union) whose symbol has the focus, or null. */
export async function focusedNodeId(app: AppDriver): Promise<string | null> {
  return app.evaluate<string | null>(`return document.activeElement?.closest('.react-flow__node')?.getAttribute('data-id') ?? null;`);
}

/** The person whose symbol has the focus, or null (a union point or a household frame is not a person). */
export async function focusedPersonId(app: AppDriver): Promise<string | null> {
  return app.evaluate<string | null>(`return document.activeElement?.closest('.react-flow__node-genogram')?.getAttribute('data-id') ?? null;`);
}

/** Centres of the persons drawn, by id, in window coordinates. */
async function personCentres(app: AppDriver): Promise<Record<string, { x: number; y: number }>> {
  return app.evaluate<Record<string, { x: number; y: number }>>(
    `const out = {};
     for (const node of document.querySelectorAll('.react-flow__node-genogram')) {
       const r = node.getBoundingClientRect();
       out[node.getAttribute('data-id')] = { x: r.left + r.width / 2, y: r.top + r.height / 2 };
     }
     return out;`,
  );
}

/** Tab until a person's symbol has the focus. */
export async function tabIntoCanvas(app: AppDriver, maxTabs = 120): Promise<void> {
  for (let i = 0; i < maxTabs; i++) {
    if ((await focusedPersonId(app)) !== null) return;
    await app.press('Tab');
  }
  throw new Error('Tab never reached a person of the canvas');
}

/**
 * Moves the focus onto a person's symbol: the arrows from the focused symbol, toward the person (the longer way
 * first, the other axis when a key leads nowhere new); Tab first when no symbol has the focus.
 */
export async function focusPersonWithKeys(app: AppDriver, id: string): Promise<void> {
  try {
    await arrowsToPerson(app, id);
  } catch {
    // Where the arrows lead nowhere nearer (a crowded family), Tab goes through every symbol in turn.
    for (let i = 0; i < 300 && (await focusedPersonId(app)) !== id; i++) await app.press('Tab');
    if ((await focusedPersonId(app)) !== id) throw new Error(`neither the arrows nor Tab reached ${id}`);
  }
}

async function arrowsToPerson(app: AppDriver, id: string): Promise<void> {
  if ((await focusedPersonId(app)) === null) await tabIntoCanvas(app);
  const visited = new Set<string>();
  for (let step = 0; step < 24; step++) {
    const here = await focusedPersonId(app);
    if (here === id) return;
    if (here === null) throw new Error('the focus left the canvas');
    visited.add(here);
    const centres = await personCentres(app);
    const from = centres[here];
    const to = centres[id];
    if (!from || !to) throw new Error(`no symbol ${to ? here : id} drawn`);
    const dx = to.x - from.x;
    const dy = to.y - from.y;
    const horizontal = dx > 0 ? 'ArrowRight' : 'ArrowLeft';
    const vertical = dy > 0 ? 'ArrowDown' : 'ArrowUp';
    const keys = Math.abs(dx) >= Math.abs(dy) ? [horizontal, vertical] : [vertical, horizontal];
    if (Math.abs(dx) < 2) keys.splice(keys.indexOf(horizontal), 1);
    if (Math.abs(dy) < 2) keys.splice(keys.indexOf(vertical), 1);
    let moved = false;
    for (const key of keys) {
      await app.press(key);
      const now = await focusedPersonId(app);
      if (now !== here && now !== null && (now === id || !visited.has(now))) {
        moved = true;
        break;
      }
    }
    if (!moved) throw new Error(`the arrows lead no closer from ${here} to ${id}`);
  }
  throw new Error(`the arrows never reached ${id}`);
}

/** Focus on the person, Enter: the person is selected and its halo's first button has the focus. */
export async function selectWithKeys(app: AppDriver, id: string): Promise<void> {
  await focusPersonWithKeys(app, id);
  await app.press('Enter');
  await app.waitFor('toolbar', 'Actions sur la personne');
  await poll('halo focused', async () => (await app.focused()).tag === 'button');
}

/** Down arrow through the open list until the entry has the focus. */
export async function arrowTo(app: AppDriver, entry: Name, max = 30): Promise<void> {
  for (let i = 0; i < max; i++) {
    if (nameMatches((await app.focused()).name, entry)) return;
    await app.press('ArrowDown');
  }
  throw new Error(`no entry "${String(entry)}" in the open list (focused: "${(await app.focused()).name}")`);
}

/** The person drawn last (the newest id of the document's counter). */
async function newestPerson(app: AppDriver, before: readonly string[]): Promise<string> {
  return poll('new person drawn', async () => (await drawnPersonIds(app)).find((id) => !before.includes(id)) ?? null);
}

/**
 * Adds a relative of a person from its halo with the keys: "Père", "Mère", "Frère", "Sœur" (from "Parents /
 * fratrie"), "Conjoint·e" or "Enfant"; `choice` answers the halo's question (which union) when it asks one. Types
 * the first name into the field that opens, Enter; returns the new person's id, which then has the focus.
 */
export async function addRelativeWithKeys(app: AppDriver, anchorId: string, entry: string, firstName: string, choice?: Name): Promise<string> {
  const before = await drawnPersonIds(app);
  await selectWithKeys(app, anchorId);
  if (entry === WORKSPACE.partner || entry === WORKSPACE.child) {
    await tabTo(app, 'button', entry, 20);
    await app.press('Enter');
  } else {
    await tabTo(app, 'button', WORKSPACE.parents, 20);
    await app.press('Enter');
    await arrowTo(app, entry);
    await app.press('Enter');
  }
  if (choice !== undefined) {
    await poll('the halo asks which one', async () => nameMatches((await app.focused()).name, choice) || (await drawnPersonIds(app)).length > before.length);
    if ((await drawnPersonIds(app)).length === before.length) {
      await arrowTo(app, choice);
      await app.press('Enter');
    }
  }
  const id = await newestPerson(app, before).catch(async (error: Error) => {
    const focused = await app.focused();
    const lists = await app.evaluate<string>(`return [...document.querySelectorAll('.dd-halo [role="group"]')].map((g) => g.getAttribute('aria-label') + ': ' + g.innerText.replace(/\\n/g, ' / ')).join(' || ');`);
    throw new Error(`${error.message} (adding ${firstName} as ${entry}); focus on ${focused.role} "${focused.name}"; halo lists: ${lists}`);
  });
  await poll('name field focused', async () => (await app.focused()).name === WORKSPACE.nameField).catch(async (error: Error) => {
    const focused = await app.focused();
    throw new Error(`${error.message} (adding ${firstName}); focus on ${focused.role} "${focused.name}" ${focused.tag}`);
  });
  await app.type(firstName);
  await app.press('Enter');
  await app.waitForGone('textbox', WORKSPACE.nameField);
  await poll(`${firstName} drawn`, async () => (await drawnNames(app)).some((name) => name.includes(firstName)));
  await poll('focus back on the new person', async () => (await focusedNodeId(app)) === id);
  return id;
}

/**
 * Draws a link from one person to another with the keys: the halo's "Lien" list, the entry (a quality, or an abuse
 * then the selected person's `role`), then the arrows to the other person and Enter.
 */
export async function linkWithKeys(app: AppDriver, fromId: string, entry: string, role: string | null, toId: string): Promise<void> {
  const links = await app.evaluate<number>(`return document.querySelectorAll('.react-flow__edge').length;`);
  await selectWithKeys(app, fromId);
  await tabTo(app, 'button', 'Lien', 20);
  await app.press('Enter');
  await app.waitFor('group', 'Choisir le lien à tracer');
  await arrowTo(app, entry);
  await app.press('Enter');
  if (role !== null) {
    await arrowTo(app, role);
    await app.press('Enter');
  }
  await app.waitFor('region', 'Tracé d’un lien');
  await poll('focus on the start person', async () => (await focusedNodeId(app)) === fromId);
  await focusPersonWithKeys(app, toId);
  await app.press('Enter');
  await app.waitForGone('region', 'Tracé d’un lien');
  await poll('link drawn', async () => (await app.evaluate<number>(`return document.querySelectorAll('.react-flow__edge').length;`)) > links);
}

/** The text of the option chosen in the focused list box. */
async function chosenOption(app: AppDriver): Promise<string> {
  return app.evaluate<string>(`const s = document.activeElement; return s instanceof HTMLSelectElement ? (s.selectedOptions[0]?.textContent ?? '').trim() : '';`);
}

/** In the focused (closed) list box, the arrows until the option is chosen; the list never opens. */
export async function chooseWithArrows(app: AppDriver, option: string, max = 40): Promise<void> {
  for (let i = 0; i < max && (await chosenOption(app)) !== option; i++) await app.press('ArrowDown');
  for (let i = 0; i < max && (await chosenOption(app)) !== option; i++) await app.press('ArrowUp');
  const chosen = await chosenOption(app);
  if (chosen !== option) throw new Error(`the arrows never chose "${option}" (chosen: "${chosen}")`);
}

/** Ctrl+Z and Ctrl+Shift+Z where the focus is (a symbol, not a text field). */
export async function undoKeys(app: AppDriver, times = 1): Promise<void> {
  for (let i = 0; i < times; i++) await app.press('Control+z');
}

export async function redoKeys(app: AppDriver, times = 1): Promise<void> {
  for (let i = 0; i < times; i++) await app.press('Control+Shift+z');
}

/** The canvas's "Voir tout le schéma" then "Zoom arrière" controls, reached with Tab and pressed with Enter. */
export async function fitViewWithKeys(app: AppDriver, zoomOut = 1): Promise<void> {
  await tabTo(app, 'button', 'Voir tout le schéma', 80);
  await app.press('Enter');
  if (zoomOut > 0) {
    await tabTo(app, 'button', 'Zoom arrière', 80);
    for (let i = 0; i < zoomOut; i++) await app.press('Enter');
  }
  // Let the view's animation end before symbols are looked for.
  await new Promise((r) => setTimeout(r, 400));
}

/** The list boxes of the open link sheet when its heading names `people`: label → option chosen; null otherwise. */
async function linkSheetChoices(app: AppDriver, people: readonly string[]): Promise<Record<string, string> | null> {
  return app.evaluate<Record<string, string> | null>(
    `const sheet = [...document.querySelectorAll('aside.inspector-panel')].find((a) => a.getAttribute('aria-label') === 'Fiche de la relation');
     if (!sheet) return null;
     const heading = sheet.querySelector('.sheet-heading-line')?.textContent ?? '';
     if (!arguments[0].every((name) => heading.includes(name))) return null;
     const out = {};
     for (const select of sheet.querySelectorAll('select')) {
       const label = select.labels?.[0]?.textContent?.trim() || select.getAttribute('aria-label') || '';
       out[label] = (select.selectedOptions[0]?.textContent ?? '').trim();
     }
     return out;`,
    people,
  );
}

/** A line reached with Tab, Enter: its sheet opens; waits until it shows that line (its heading names `people`). */
export async function openLinkSheetWithKeys(app: AppDriver, line: Name, people: readonly string[]): Promise<Record<string, string>> {
  await tabTo(app, 'group', line, 160);
  await app.press('Enter');
  return poll(`sheet of the line of ${people.join(' and ')}`, () => linkSheetChoices(app, people));
}

/** Closes the open link sheet with its close button, reached with Tab. */
export async function closeLinkSheetWithKeys(app: AppDriver): Promise<void> {
  // The sheet follows the canvas in the Tab order: every line and symbol of a large family comes first.
  await tabTo(app, 'button', /^Fermer la fiche/, 300);
  await app.press('Enter');
  await poll('link sheet closed', async () => !(await app.evaluate<boolean>(`return !!document.querySelector('aside.inspector-panel');`)));
}

/** Reads the list boxes of a line's sheet (label → option chosen), opened and closed with the keys. */
export async function readLinkWithKeys(app: AppDriver, line: Name, people: readonly string[]): Promise<Record<string, string>> {
  const reading = await openLinkSheetWithKeys(app, line, people);
  await closeLinkSheetWithKeys(app);
  return reading;
}
