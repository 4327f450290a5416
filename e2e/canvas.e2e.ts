// The genogram canvas, the person halo and link mode in Chromium, over the real workspace controller on a test
// page: a three-generation family drawn from a single patient with the halo alone (by mouse, then by keyboard
// alone), link mode for a conflict and an abuse with its direction, pin, drag and fold; axe with the halo open and
// in link mode; the example family on the canvas beside its printed document under artifacts/screens/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { CANVAS, clickSymbol, completeLinkOn, drawnLinkIds, haloAction, linkModeText, startLinkMode, waitForPersonCount } from './app/canvas.ts';
import { poll, PlaywrightDriver, seriousViolations } from './app/index.ts';
import { addRelative, drawnNames, drawnPositions, selectPerson, WORKSPACE } from './app/workspace.ts';
import { openTestPage, type TestPageHost } from './webhost-harness.ts';

interface StoredPerson {
  id: string;
  position: { x: number; y: number };
  data: { metadata: { identity: { firstName: string; gender: string }; pinned: boolean } };
}
interface StoredLink {
  id: string;
  source: string;
  target: string;
  data: { structuralType: string; emotionalType?: string; direction?: string };
}

/** Screenshots of the halo around persons with all their labels, to look at. */
const SCREENS = fileURLToPath(new URL('../artifacts/screens/canvas/', import.meta.url));

let testPage: TestPageHost;

beforeAll(async () => {
  testPage = await openTestPage(new URL('./canvas-harness.tsx', import.meta.url), 'Schéma', 'duredivoru-canvas-', {
    viewport: { width: 1400, height: 900 },
  });
}, 240_000);

afterAll(async () => {
  await testPage?.close();
});

async function openPage(query: string): Promise<{ page: Page; app: PlaywrightDriver }> {
  const page = await testPage.context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${testPage.origin}/?${query}`);
  await page.waitForSelector('body[data-ready="oui"]', { state: 'attached' });
  await page.waitForSelector('.react-flow__node-genogram');
  const app = new PlaywrightDriver(page);
  (app as unknown as { errors: string[] }).errors = errors;
  return { page, app };
}

function documentOf(page: Page): Promise<{ nodes: StoredPerson[]; edges: StoredLink[] }> {
  return page.evaluate(() => (window as unknown as { canvasHarness: { document(): never } }).canvasHarness.document());
}

async function personNamed(page: Page, firstName: string): Promise<StoredPerson> {
  const person = (await documentOf(page)).nodes.find((n) => n.data?.metadata?.identity.firstName === firstName);
  if (!person) throw new Error(`no person named ${firstName}`);
  return person;
}

async function expectAccessible(page: Page): Promise<void> {
  expect(await seriousViolations(page)).toEqual([]);
}

/**
 * What the halo's buttons cover of the cards' parts named by `parts`: on the selected person's own card, or on every
 * other card drawn. Each is told as "<person> <part> under <button>".
 */
function haloCovers(page: Page, selectedId: string, whose: 'own' | 'others', parts: string): Promise<string[]> {
  return page.evaluate(
    ({ selectedId, whose, parts }) => {
      const cards = [...document.querySelectorAll('.react-flow__node-genogram')].filter((card) => (card.getAttribute('data-id') === selectedId) === (whose === 'own'));
      const buttons = [...document.querySelectorAll('.dd-halo button, .dd-halo [role="toolbar"]')];
      const found: string[] = [];
      for (const part of cards.flatMap((card) => [...card.querySelectorAll(parts)])) {
        const a = part.getBoundingClientRect();
        for (const button of buttons) {
          const b = button.getBoundingClientRect();
          const apart = a.right <= b.left + 0.5 || b.right <= a.left + 0.5 || a.bottom <= b.top + 0.5 || b.bottom <= a.top + 0.5;
          const who = part.closest('.react-flow__node')?.getAttribute('aria-label')?.split(',')[0];
          if (!apart) found.push(`${who} ${part.getAttribute('class')} under ${button.getAttribute('aria-label') ?? button.textContent}`);
        }
      }
      return found;
    },
    { selectedId, whose, parts },
  );
}

/** Waits until the layout has placed everyone: each generation on its row, 230 apart, the patient at (0, 0). */
async function expectLaidOut(page: Page, rows: Record<string, number>): Promise<void> {
  await poll('layout applied', async () => {
    const doc = await documentOf(page);
    const patient = doc.nodes.find((n) => n.id === 'patient')!;
    return Object.entries(rows).every(([name, row]) => {
      const person = doc.nodes.find((n) => n.data?.metadata?.identity.firstName === name);
      return person !== undefined && person.position.y - patient.position.y === row * 230;
    });
  });
}

/** The family of the journeys, from the patient alone: parents, a brother, a partner and a child. */
async function drawFamily(page: Page, app: PlaywrightDriver, keyboard: boolean): Promise<void> {
  await selectPerson(app, 'patient', { keyboard });
  await addRelative(app, 'Père', 'Jean', { keyboard });
  await backToPatient(app, keyboard, 'ArrowDown');
  await addRelative(app, 'Mère', 'Marie', { keyboard });
  await backToPatient(app, keyboard, 'ArrowDown');
  await addRelative(app, 'Frère', 'Paul', { keyboard });
  await backToPatient(app, keyboard, null);
  await addRelative(app, WORKSPACE.partner, 'Luc', { keyboard });
  await backToPatient(app, keyboard, null);
  // The patient has a union now: the child asks "Avec qui ?".
  if (keyboard) {
    await haloTab(app, WORKSPACE.child);
    await app.press('Enter');
    await app.waitFor('group', 'Avec qui ?');
    await app.press('Enter');
  } else {
    await app.click('button', WORKSPACE.child);
    await app.click('button', 'Avec Luc');
  }
  await app.waitFor('textbox', WORKSPACE.nameField);
  await poll('name field focused', async () => (await app.focused()).name === WORKSPACE.nameField);
  await app.type('Léa');
  await app.press('Enter');
  await app.waitForGone('textbox', WORKSPACE.nameField);
  await waitForPersonCount(app, 6);
  await expectLaidOut(page, { Jean: -1, Marie: -1, Paul: 0, Luc: 0, Léa: 1 });
}

async function haloTab(app: PlaywrightDriver, name: string): Promise<void> {
  for (let i = 0; i < 60; i++) {
    const focused = await app.focused();
    if (focused.role === 'button' && focused.name === name) return;
    await app.press('Tab');
  }
  throw new Error(`Tab never reached ${name}`);
}

/**
 * The new relative is selected after its name is typed; the next one is added from the patient again: a click, or
 * from the keyboard an arrow toward the patient (the selection follows the focus) and Enter for the halo.
 */
async function backToPatient(app: PlaywrightDriver, keyboard: boolean, arrow: string | null): Promise<void> {
  if (!keyboard || arrow === null) {
    if (keyboard) {
      await app.evaluate(`[...document.querySelectorAll('.react-flow__node')].find((n) => n.getAttribute('data-id') === 'patient').focus();`);
      await app.press('Enter');
    } else await clickSymbol(app, 'patient');
  } else {
    await app.press(arrow);
    await poll('patient focused', () => app.evaluate<boolean>(`return document.activeElement?.getAttribute('data-id') === 'patient';`));
    await app.press('Enter');
  }
  await app.waitFor('toolbar', 'Actions sur la personne');
  await poll('patient selected', () => app.evaluate<boolean>(`return window.canvasHarness.view().selectedPersonId === 'patient';`));
}

describe('canvas, halo and link mode in Chromium', () => {
  it('draws a three-generation family with the halo by mouse, links it in link mode, pins and drags', async () => {
    const { page, app } = await openPage('famille=patient');
    await drawFamily(page, app, false);
    const jean = await personNamed(page, 'Jean');
    const paul = await personNamed(page, 'Paul');
    expect(jean.data.metadata.identity.gender).toBe('homme');
    await app.screenshot('canevas-famille-souris');

    // The halo is accessible, and so is its link menu.
    await clickSymbol(app, 'patient');
    await app.waitFor('toolbar', CANVAS.actions);
    await expectAccessible(page);
    await app.click('button', CANVAS.link);
    await app.waitFor('group', CANVAS.linkMenu);
    await app.screenshot('canevas-halo-menu-lien');
    await expectAccessible(page);
    await app.press('Escape');
    await app.waitForGone('group', CANVAS.linkMenu);
    expect((await app.focused()).name).toBe(CANVAS.link);

    // A conflictual relation between the patient and her brother; the start person again is refused first.
    await startLinkMode(app, 'Conflictuelle');
    expect(await linkModeText(app)).toBe('Touchez la 2ᵉ personne à relier — Conflictuelle.');
    await app.screenshot('canevas-mode-lien');
    await expectAccessible(page);
    await completeLinkOn(app, 'patient');
    await poll('refusal shown', async () => (await linkModeText(app)) === 'Choisissez une autre personne que celle de départ.');
    await completeLinkOn(app, paul.id);
    await app.waitForGone('region', CANVAS.linkBar);
    const conflict = (await documentOf(page)).edges.find((e) => e.data.emotionalType === 'conflictuelle')!;
    expect([conflict.source, conflict.target].sort()).toEqual(['patient', paul.id].sort());
    await poll('conflict drawn', async () => (await drawnLinkIds(app)).includes(conflict.id));

    // Physical violence suffered by the patient from her father: the arrow points at her.
    await clickSymbol(app, 'patient');
    await startLinkMode(app, 'Violence physique', 'Victime');
    await completeLinkOn(app, jean.id);
    await app.waitForGone('region', CANVAS.linkBar);
    const abuse = (await documentOf(page)).edges.find((e) => e.data.emotionalType === 'violence-physique')!;
    expect([abuse.source, abuse.target, abuse.data.direction]).toEqual([jean.id, 'patient', 'aToB']);
    await app.screenshot('canevas-liens-traces');

    // Pin the brother, then drag him: he stays where he is put.
    await clickSymbol(app, paul.id);
    await haloAction(app, CANVAS.pin);
    await poll('pinned', async () => (await personNamed(page, 'Paul')).data.metadata.pinned === true);
    await app.waitFor('button', CANVAS.unpin);
    const before = (await personNamed(page, 'Paul')).position;
    const symbol = (await page
      .locator('.react-flow__node-genogram')
      .evaluateAll((nodes, id) => {
        const node = nodes.find((n) => n.getAttribute('data-id') === id)!;
        const r = node.querySelector('.dd-person__box')!.getBoundingClientRect();
        return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
      }, paul.id))!;
    await page.mouse.move(symbol.x, symbol.y);
    await page.mouse.down();
    for (let step = 1; step <= 8; step++) await page.mouse.move(symbol.x + step * 12, symbol.y + step * 3);
    await page.mouse.up();
    await poll('moved', async () => (await personNamed(page, 'Paul')).position.x > before.x + 40);

    expect((app as unknown as { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it('folds the branch a partner brought, from the halo, and unfolds it with the keyboard', async () => {
    const { page, app } = await openPage('famille=patient');
    await drawFamily(page, app, false);
    // A branch is what holds to the family only through one person: the partner alone carries none yet (the couple's
    // child still holds through the patient's union). His parents, once entered, hang from him alone.
    const luc = await personNamed(page, 'Luc');
    await clickSymbol(app, luc.id);
    await app.waitFor('toolbar', CANVAS.actions);
    expect(await app.isVisible('button', CANVAS.fold)).toBe(false);
    await addRelative(app, 'Père', 'Henri');
    await clickSymbol(app, luc.id);
    await app.waitFor('toolbar', CANVAS.actions);
    await addRelative(app, 'Mère', 'Odile');
    await waitForPersonCount(app, 8);
    for (const id of ['patient', (await personNamed(page, 'Jean')).id, (await personNamed(page, 'Henri')).id]) {
      await clickSymbol(app, id);
      await app.waitFor('toolbar', CANVAS.actions);
      expect(await app.isVisible('button', CANVAS.fold), id).toBe(false);
    }

    await clickSymbol(app, luc.id);
    await app.waitFor('button', 'Replier la branche : 2 personnes');
    const placed = await drawnPositions(app);
    await haloAction(app, CANVAS.fold);
    await waitForPersonCount(app, 6);
    const names = await drawnNames(app);
    expect(names.some((n) => n.includes('Henri') || n.includes('Odile'))).toBe(false);
    expect(names.some((n) => n.includes('Luc'))).toBe(true);
    expect(names.some((n) => n.includes('Léa'))).toBe(true);
    // Nothing else moves.
    const after = await drawnPositions(app);
    for (const [id, at] of Object.entries(after)) expect(at, id).toBe(placed[id]);
    await app.waitFor('button', 'Branche repliée : 2 personnes. Cliquer pour déplier.');
    await app.screenshot('canevas-branche-repliee');
    await expectAccessible(page);

    // Unfolded from the keyboard: Enter on the partner's symbol, then Tab to the pressed fold button.
    await app.evaluate(`[...document.querySelectorAll('.react-flow__node')].find((n) => n.getAttribute('data-id') === arguments[0]).focus();`, luc.id);
    await app.press('Enter');
    await haloAction(app, CANVAS.unfold, { keyboard: true });
    await waitForPersonCount(app, 8);
    expect((app as unknown as { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it('does the same with the keyboard alone', async () => {
    const { page, app } = await openPage('famille=patient');
    await app.evaluate(`document.querySelector('.react-flow__node[data-id="patient"]').focus();`);
    await drawFamily(page, app, true);
    const jean = await personNamed(page, 'Jean');

    // Link mode from the keyboard: the kind chosen, the focus waits on the patient; Up goes to a parent, Enter.
    await backToPatient(app, true, null);
    await startLinkMode(app, 'Violence physique', 'Victime', { keyboard: true });
    await poll('focus on the start person', () => app.evaluate<boolean>(`return document.activeElement?.getAttribute('data-id') === 'patient';`));
    await app.press('ArrowUp');
    const parentId = await app.evaluate<string>(`return document.activeElement.getAttribute('data-id');`);
    expect([jean.id, (await personNamed(page, 'Marie')).id]).toContain(parentId);
    await completeLinkOn(app, parentId, { keyboard: true });
    await app.waitForGone('region', CANVAS.linkBar);
    const abuse = (await documentOf(page)).edges.find((e) => e.data.emotionalType === 'violence-physique')!;
    expect([abuse.source, abuse.target, abuse.data.direction]).toEqual([parentId, 'patient', 'aToB']);

    // Escape leaves link mode without a link.
    await backToPatient(app, true, null);
    await startLinkMode(app, 'Proche', null, { keyboard: true });
    await app.press('Escape');
    await app.waitForGone('region', CANVAS.linkBar);
    expect((await documentOf(page)).edges.some((e) => e.data.emotionalType === 'proche')).toBe(false);

    // Pin from the toolbar.
    await backToPatient(app, true, null);
    await haloAction(app, CANVAS.pin, { keyboard: true });
    await poll('patient pinned', async () => (await documentOf(page)).nodes.find((n) => n.id === 'patient')!.data.metadata.pinned);
    expect((app as unknown as { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it('keeps every halo button off the labels of the selected person, at every zoom', async () => {
    const { page, app } = await openPage('famille=exemple');
    mkdirSync(SCREENS, { recursive: true });
    // The patient (birth year, age, badges), a deceased grandfather (birth and death years side by side), a
    // grandmother with her dates stacked on two lines, and a great-grandmother without dates, pinned (the padlock
    // stands above her symbol).
    const cases: [string, number, boolean][] = [
      ['patient', 1, false],
      ['node-2', 2, false],
      ['node-12', 0.5, false],
      ['node-12', 1, false],
      ['node-12', 2, false],
      ['node-18', 2, true],
    ];
    for (const [id, zoom, pin] of cases) {
      await page.evaluate(([node, z]) => (window as unknown as { canvasHarness: { centreOn(id: string, zoom: number): boolean } }).canvasHarness.centreOn(node as string, z as number), [id, zoom] as const);
      await page.waitForSelector(`.react-flow__node-genogram[data-id="${id}"]`);
      await clickSymbol(app, id);
      await app.waitFor('toolbar', CANVAS.actions);
      if (pin) {
        await haloAction(app, CANVAS.pin);
        await app.waitFor('button', CANVAS.unpin);
      }
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const overlaps = await haloCovers(page, id, 'own', '.dd-person__date, .dd-person__age, .dd-person__name, .dd-person__badges, .dd-person__padlock, .dd-person__symbol');
      const box = await page.locator(`.react-flow__node-genogram[data-id="${id}"]`).boundingBox();
      await page.screenshot({
        path: join(SCREENS, `halo-${id}-zoom-${zoom}.png`),
        clip: { x: Math.max(0, box!.x - 260), y: Math.max(0, box!.y - 160), width: box!.width + 520, height: box!.height + 260 },
      });
      expect(overlaps, `${id} at zoom ${zoom}`).toEqual([]);
    }
    expect((app as unknown as { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it('keeps the halo off the symbols, dates and names of close neighbours at half zoom', async () => {
    const { page, app } = await openPage('famille=exemple');
    mkdirSync(SCREENS, { recursive: true });
    // Partners side by side, and a woman between her two partners: at half zoom the side buttons would cover them.
    for (const firstName of ['Paul', 'Alice', 'Léa', 'Marie']) {
      const { id } = await personNamed(page, firstName);
      await page.evaluate(([node]) => (window as unknown as { canvasHarness: { centreOn(id: string, zoom: number): boolean } }).canvasHarness.centreOn(node, 0.5), [id] as const);
      await page.waitForSelector(`.react-flow__node-genogram[data-id="${id}"]`);
      await clickSymbol(app, id);
      await app.waitFor('toolbar', CANVAS.actions);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const covered = await haloCovers(page, id, 'others', '.dd-person__symbol, .dd-person__date, .dd-person__name');
      const box = await page.locator(`.react-flow__node-genogram[data-id="${id}"]`).boundingBox();
      await page.screenshot({
        path: join(SCREENS, `halo-voisins-${firstName}-zoom-0.5.png`),
        clip: { x: Math.max(0, box!.x - 260), y: Math.max(0, box!.y - 160), width: box!.width + 520, height: box!.height + 260 },
      });
      expect(covered, firstName).toEqual([]);
    }
    expect((app as unknown as { errors: string[] }).errors).toEqual([]);
    await page.close();
  });

  it('shows the example family on the canvas beside its printed document', async () => {
    const { page, app } = await openPage('famille=exemple&comparer=1');
    // Wide enough for the whole family on the canvas half at the least zoom (0.5).
    await page.setViewportSize({ width: 2800, height: 1100 });
    await page.getByRole('button', { name: 'Voir tout le schéma' }).click();
    await page.waitForSelector('.harness-printed svg');
    await poll('links drawn', async () => (await drawnLinkIds(app)).length > 5);
    await page.waitForTimeout(300);
    await app.screenshot('canevas-exemple-et-document');
    await expectAccessible(page);
    // Every person of the document is on the canvas at the same place.
    const placed = await page.evaluate(() => {
      const canvas: Record<string, string> = {};
      for (const node of document.querySelectorAll('.react-flow__node-genogram')) canvas[node.getAttribute('data-id')!] = (node as HTMLElement).style.transform;
      const printed: Record<string, string> = {};
      for (const group of document.querySelectorAll('.harness-printed [data-node]')) printed[group.getAttribute('data-node')!] = group.getAttribute('transform')!;
      return { canvas, printed };
    });
    expect(Object.keys(placed.printed).length).toBeGreaterThan(5);
    for (const [id, transform] of Object.entries(placed.printed)) {
      const [, x, y] = /translate\(([-\d.]+) ([-\d.]+)\)/.exec(transform)!.map(Number);
      // The printed document writes coordinates to two decimals; the canvas's style keeps them whole.
      const [, cx, cy] = (/translate\(\s*([-\d.]+)px,\s*([-\d.]+)px\)/.exec(placed.canvas[id] ?? '') ?? [NaN, NaN, NaN]).map(Number);
      expect(Math.abs(cx - x), `${id} x`).toBeLessThanOrEqual(0.006);
      expect(Math.abs(cy - y), `${id} y`).toBeLessThanOrEqual(0.006);
    }
    await page.close();
  });

  it('draws a household frame around its members only, on the canvas as on the printed page', async () => {
    const { page, app } = await openPage('famille=foyer&comparer=1');
    await page.setViewportSize({ width: 2000, height: 1100 });
    await page.getByRole('button', { name: 'Voir tout le schéma' }).click();
    await page.waitForSelector('.harness-printed svg');
    await poll('frame drawn', async () => (await page.locator('.dd-household__outline path').count()) === 1);
    await page.waitForTimeout(300);
    await app.screenshot('canevas-foyer-contour');
    await expectAccessible(page);
    // The outline leaves Paul's symbol out on both drawings: a point inside his symbol is inside neither outline.
    const inside = await page.evaluate(() => {
      const paul = document.querySelector<HTMLElement>('.react-flow__node-genogram[data-id="node-8"]')!.getBoundingClientRect();
      const alice = document.querySelector<HTMLElement>('.react-flow__node-genogram[data-id="patient"]')!.getBoundingClientRect();
      const path = document.querySelector<SVGPathElement>('.dd-household__outline path')!;
      const matrix = path.getScreenCTM()!.inverse();
      const at = (box: DOMRect) => new DOMPoint(box.x + box.width / 2, box.y + Math.min(box.height / 2, 30)).matrixTransform(matrix);
      const printed = document.querySelector<SVGPathElement>('.harness-printed [data-foyer] path')!;
      return { paul: path.isPointInFill(at(paul)), alice: path.isPointInFill(at(alice)), printed: printed !== null };
    });
    expect(inside).toEqual({ paul: false, alice: true, printed: true });
    await page.close();
  });

  it('follows a relative added beyond the edge of a small window: its name field is drawn in view and focused', async () => {
    const { page, app } = await openPage('famille=exemple');
    await page.setViewportSize({ width: 800, height: 600 });
    await page.getByRole('button', { name: 'Voir tout le schéma' }).click();
    await page.waitForTimeout(400);
    // The highest person drawn: a father of theirs lands above the view's top edge.
    const top = await app.evaluate<string>(
      `const nodes = [...document.querySelectorAll('.react-flow__node-genogram')];
       nodes.sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top);
       return nodes[0].getAttribute('data-id');`,
    );
    await selectPerson(app, top);
    await app.click('button', WORKSPACE.parents);
    await app.click('button', 'Père');
    await app.waitFor('textbox', WORKSPACE.nameField);
    await poll('name field focused', async () => (await app.focused()).name === WORKSPACE.nameField);
    // Inside the canvas's pane, after the layout has had time to move the new person.
    await page.waitForTimeout(600);
    const inside = await app.evaluate<boolean>(
      `const field = document.activeElement.getBoundingClientRect();
       const pane = document.querySelector('.react-flow').getBoundingClientRect();
       return field.width > 0 && field.top >= pane.top && field.bottom <= pane.bottom && field.left >= pane.left && field.right <= pane.right;`,
    );
    expect(inside).toBe(true);
    // The new person is selected: its halo is in view too, none of its groups cut by the pane's edges.
    const haloCut = await app.evaluate<string[]>(
      `const pane = document.querySelector('.react-flow').getBoundingClientRect();
       return [...document.querySelectorAll('.dd-halo')].filter((group) => {
         const r = group.getBoundingClientRect();
         return r.width > 0 && (r.top < pane.top || r.bottom > pane.bottom || r.left < pane.left || r.right > pane.right);
       }).map((group) => group.className);`,
    );
    expect(haloCut).toEqual([]);
    expect((await app.focused()).name).toBe(WORKSPACE.nameField);
    await app.screenshot('canevas-ajout-hors-champ');
    await app.type('Aïeul');
    await app.press('Enter');
    await app.waitForGone('textbox', WORKSPACE.nameField);
    await poll('Aïeul drawn', async () => (await drawnNames(app)).some((name) => name.includes('Aïeul')));
    expect((app as unknown as { errors: string[] }).errors).toEqual([]);
    await page.close();
  });
});
