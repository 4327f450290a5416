/**
 * The workspace in Chromium on the built web host (dist/): how long a clinician waits.
 *
 * - open: from the click on a dossier's card to the first drawn person symbol (one frame after it is visible);
 * - add a relative: from the click on the halo's partner button to the new symbol drawn, and to its laid-out place;
 * - a keystroke in the sheet's first-name field: the main-thread work of the key (event, render, commit, style and
 *   layout forced at its end), measured from the key's capture listener to a message posted behind it;
 * - the interface download: every file of dist/ a first visit fetches, Brotli-compressed.
 *
 * Dossiers are laid out here first and restored through the home screen, as files a clinician would restore.
 */
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';
import type { Page } from 'playwright-core';
import { chooseRestoreFile, HOME, listedDossiers, waitForDossierCount } from '../../e2e/app/home.ts';
import { distDir, startWebApp, webHostBuilt } from '../../e2e/app/hosts.ts';
import { firstStart } from '../../e2e/app/root.ts';
import { layoutGenogram } from '../../ui/layout/index.ts';
import { buildDossierFile } from '../../ui/storage/dossier-file.ts';
import { syntheticFamily, type SyntheticFamily } from '../synthetic-family.ts';
import { startProfile } from './profiling.ts';

const PASS = 'Banc-Essai-Tilleul-2026';
const RUNS = 5;

function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const ms = (value: number) => `${value.toFixed(1)} ms`;

/** A laid-out family whose index patient carries a name of its own (the card's name). */
function laidOutFamily(persons: number, firstName: string): SyntheticFamily {
  const family = syntheticFamily(persons, 3);
  const result = layoutGenogram(family.nodes as never, family.edges as never, undefined);
  const nodes = (result.places as unknown as SyntheticFamily['nodes']).map((node) => {
    if (node.id !== 'patient') return node;
    const metadata = node.data.metadata as { identity: Record<string, unknown> };
    return { ...node, data: { ...node.data, metadata: { ...metadata, identity: { ...metadata.identity, firstName, lastName: 'Banc' } } } };
  });
  return { ...family, nodes, ordreDisposition: result.ordre as Record<string, string[]> };
}

function dossierFile(family: SyntheticFamily, id: string): string {
  return buildDossierFile({ id }, family as never);
}

/** Brotli size of what the first visit downloads: the page, scripts, styles, the worker, the manifest. */
export function interfaceDownloadBytes(folder = distDir): { files: number; raw: number; brotli: number } {
  let files = 0;
  let raw = 0;
  let brotli = 0;
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir)) {
      const path = join(dir, entry);
      if (statSync(path).isDirectory()) {
        walk(path);
        continue;
      }
      if (!/\.(html|js|mjs|css|webmanifest|json|svg)$/.test(entry) || entry.endsWith('.map')) continue;
      const bytes = readFileSync(path);
      files += 1;
      raw += bytes.length;
      brotli += brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    }
  };
  walk(folder);
  return { files, raw, brotli };
}

/** Clicks a dossier's card and waits for the first visible person symbol, one frame later. */
async function timeOpen(page: Page, cardName: string): Promise<number> {
  const card = await page.getByRole('button', { name: cardName, exact: true }).first().elementHandle();
  if (!card) throw new Error(`no card ${cardName}`);
  return page.evaluate(async (button) => {
    const start = performance.now();
    (button as HTMLElement).click();
    await new Promise<void>((resolve) => {
      const check = () => {
        const drawn = [...document.querySelectorAll('.react-flow__node-genogram')].some((node) => getComputedStyle(node).visibility === 'visible');
        if (drawn) requestAnimationFrame(() => resolve());
        else requestAnimationFrame(check);
      };
      check();
    });
    return performance.now() - start;
  }, card);
}

async function backToList(page: Page): Promise<void> {
  await page.getByRole('button', { name: HOME.backToList }).first().click();
  await page.locator('[data-ecran="accueil"]').waitFor();
}

async function selectPatient(page: Page): Promise<void> {
  await page.evaluate(() => {
    const node = [...document.querySelectorAll('.react-flow__node')].find((n) => n.getAttribute('data-id') === 'patient');
    node?.dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
  await page.getByRole('toolbar', { name: 'Actions sur la personne' }).waitFor();
}

/** Partner added from the halo: ms to the new symbol drawn, and to its laid-out place. */
async function timeAddPartner(page: Page): Promise<{ visible: number; laidOut: number }> {
  return page.evaluate(async () => {
    const before = new Set([...document.querySelectorAll('.react-flow__node-genogram')].map((n) => n.getAttribute('data-id')));
    const button = [...document.querySelectorAll('button')].find((b) => (b.textContent ?? '').includes('Conjoint·e'));
    if (!button) throw new Error('no partner button');
    const start = performance.now();
    button.click();
    let visible = 0;
    let laidOut = 0;
    let first: string | null = null;
    await new Promise<void>((resolve) => {
      const check = () => {
        const added = [...document.querySelectorAll<HTMLElement>('.react-flow__node-genogram')].find((n) => !before.has(n.getAttribute('data-id')));
        if (added && !visible && getComputedStyle(added).visibility === 'visible') {
          visible = performance.now() - start;
          first = added.style.transform;
        }
        if (added && visible && added.style.transform !== first) {
          laidOut = performance.now() - start;
          requestAnimationFrame(() => resolve());
          return;
        }
        if (performance.now() - start > 10_000) {
          laidOut = Number.NaN;
          resolve();
          return;
        }
        requestAnimationFrame(check);
      };
      check();
    });
    return { visible, laidOut };
  });
}

/**
 * One key typed into the focused field: the main-thread work of the key itself, and the time until the canvas
 * shows the new value (the symbol's accessible name holds the whole name, however the label is cut).
 */
async function timeKeystroke(page: Page, key: string, nodeId: string): Promise<{ work: number; drawn: number }> {
  await page.evaluate((id) => {
    const w = window as unknown as { __key: { work?: number; drawn?: number } };
    w.__key = {};
    window.addEventListener(
      'keydown',
      () => {
        const start = performance.now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          // Style and layout the key caused, forced now so they count.
          void document.body.offsetHeight;
          w.__key.work = performance.now() - start;
        };
        channel.port2.postMessage(0);
        const field = document.activeElement as HTMLInputElement;
        const check = () => {
          const node = [...document.querySelectorAll('.react-flow__node')].find((n) => n.getAttribute('data-id') === id);
          if ((node?.getAttribute('aria-label') ?? '').includes(field.value)) w.__key.drawn = performance.now() - start;
          else if (performance.now() - start > 2000) w.__key.drawn = Number.NaN;
          else requestAnimationFrame(check);
        };
        // The field holds the new value once the key's input event has run.
        setTimeout(() => requestAnimationFrame(check), 0);
      },
      { capture: true, once: true },
    );
  }, nodeId);
  await page.keyboard.press(key);
  return page.evaluate(async () => {
    const w = window as unknown as { __key: { work?: number; drawn?: number } };
    while (w.__key.work === undefined || w.__key.drawn === undefined) await new Promise((r) => setTimeout(r, 5));
    return { work: w.__key.work, drawn: w.__key.drawn };
  });
}

/**
 * WORKSPACE_BENCH_PROFILE=1 prints where a phase's main-thread time goes by function, =trace by kind of work
 * (bench/browser/profiling.ts); WORKSPACE_BENCH_PROFILE_DIR keeps each script profile whole.
 */
function profilePhase(page: Page) {
  return startProfile(page, process.env.WORKSPACE_BENCH_PROFILE, process.env.WORKSPACE_BENCH_PROFILE_DIR);
}

export async function runWorkspaceBrowserBench(print: (line: string) => void = console.log): Promise<string[]> {
  const collected: string[] = [];
  // Each figure is printed as soon as it is known.
  const lines = { push: (line: string) => (collected.push(line), print(line)) };
  if (!webHostBuilt()) {
    lines.push('workspace (Chromium): skipped, dist/ is missing');
    return collected;
  }
  const size = interfaceDownloadBytes();
  lines.push(
    `workspace: interface download ${(size.brotli / 1024).toFixed(1)} kB Brotli (${size.files} files, ${(size.raw / 1024).toFixed(0)} kB raw) (target < 350 kB)`,
  );

  const web = await startWebApp({ viewport: { width: 1280, height: 860 } });
  try {
    const { app, page } = web;
    await firstStart(app, PASS, { withCode: false });
    const sizes = [
      { persons: 100, name: 'Cent', target: 300, card: '' },
      { persons: 500, name: 'Cinqcents', target: 1000, card: '' },
    ];
    for (const [index, size] of sizes.entries()) {
      const before = await listedDossiers(app);
      await chooseRestoreFile(app, `banc-${size.persons}.json`, dossierFile(laidOutFamily(size.persons, size.name), `banc-${size.persons}`));
      await waitForDossierCount(app, index + 1);
      const added = (await listedDossiers(app)).find((name) => !before.includes(name));
      if (!added) throw new Error('restored dossier not listed');
      size.card = HOME.open(added);
    }

    for (const { persons, target, card } of sizes) {
      const times: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        const profiling = await profilePhase(page);
        times.push(await timeOpen(page, card));
        await profiling.stop(`open-${persons}-${run}`, print);
        await backToList(page);
      }
      lines.push(`workspace: open ${persons} persons, click to first drawing: median ${ms(median(times))} (target < ${target} ms)`);
    }

    // Add a relative at 100 persons: a partner of the index patient, undone between runs.
    await page.getByRole('button', { name: sizes[0].card, exact: true }).click();
    await page.getByRole('region', { name: /schéma interactif$/ }).waitFor();
    const visible: number[] = [];
    const laidOut: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await selectPatient(page);
      const profiling = await profilePhase(page);
      const result = await timeAddPartner(page);
      await profiling.stop(`add-${run}`, print);
      visible.push(result.visible);
      laidOut.push(result.laidOut);
      await page.keyboard.press('Escape');
      await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
      await page.keyboard.press('Control+z');
      await page.waitForTimeout(300);
    }
    lines.push(`workspace: add a relative at 100 persons, new person visible: median ${ms(median(visible))} (target < 100 ms)`);
    lines.push(`workspace: add a relative at 100 persons, laid out: median ${ms(median(laidOut))} (target < 150 ms)`);
    await backToList(page);

    // A keystroke in a name at 500 persons, in the person sheet.
    await page.getByRole('button', { name: sizes[1].card, exact: true }).click();
    await page.getByRole('region', { name: /schéma interactif$/ }).waitFor();
    // At 500 persons the index patient may lie outside the view: found through the search, which centres on it.
    await page.getByRole('combobox', { name: 'Rechercher une personne du génogramme' }).fill('Cinqcents');
    await page.getByRole('option').first().waitFor();
    await page.keyboard.press('Enter');
    await page.getByRole('toolbar', { name: 'Actions sur la personne' }).waitFor();
    await page.getByRole('button', { name: 'Fiche' }).first().click();
    const field = page.getByRole('textbox', { name: 'Prénom', exact: true }).first();
    await field.click();
    await page.keyboard.press('End');
    const keys: number[] = [];
    const shown: number[] = [];
    const profiling = await profilePhase(page);
    for (const letter of 'abcdefghijklmnop') {
      const { work, drawn } = await timeKeystroke(page, letter, 'patient');
      keys.push(work);
      shown.push(drawn);
      await page.waitForTimeout(60);
    }
    await profiling.stop('keystrokes', print);
    lines.push(`workspace: a keystroke in a name at 500 persons, main-thread work: median ${ms(median(keys))}, worst ${ms(Math.max(...keys))} (target < 16 ms)`);
    lines.push(`workspace: a keystroke in a name at 500 persons, drawn on the canvas: median ${ms(median(shown))}, worst ${ms(Math.max(...shown))}`);
  } finally {
    await web.close();
  }
  return collected;
}
