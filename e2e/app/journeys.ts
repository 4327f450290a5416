// The hosts of the acceptance journeys and the checks every journey runs on what it reaches. A journey talks to one
// `JourneyHost`: the same journey code drives Chromium on the built web host and the real desktop shell, and only
// what truly differs between them lives here (restarting the program, where its data lives, how a file the user
// saves reaches the disk, the print dialog, the accessibility check).
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { BrowserContext, Page } from 'playwright-core';
import { launchChromiumContext } from '../chromium.ts';
import { startStaticHost, type StaticHost } from '../webhost-harness.ts';
import { ShellSession } from '../webdriver.ts';
import { seriousViolations, type AxeFinding } from './axe.ts';
import { poll, projectRoot, type AppDriver, type Host } from './driver.ts';
import { distDir } from './hosts.ts';
import { nativeKeys, nativeType, shellDisplay, waitForNativeWindow, waitForNativeWindowGone, captureScreen } from './panels.ts';
import { PlaywrightDriver } from './playwright-driver.ts';
import { ShellDriver } from './shell-driver.ts';

export interface JourneyHost {
  readonly host: Host;
  /** The driver of the program as it runs now (a restart replaces it). */
  readonly app: AppDriver;
  /** The folder where the program keeps everything it stores (browser profile, shell data folder). */
  readonly dataFolder: string;
  /** Ends the program, runs `whileStopped` on its data left on disk, and starts it again on the same data. */
  restart(whileStopped?: (dataFolder: string) => void | Promise<void>): Promise<void>;
  /** The same program on a new machine: empty data of its own. */
  another(): Promise<JourneyHost>;
  /**
   * Runs `trigger` (the user asks for a file: export, image, timeline) and answers the way a user does: the
   * download in a browser, the native save dialog in the shell. Returns the bytes written.
   */
  saveFile(trigger: () => Promise<void>, fileName: string): Promise<{ bytes: Buffer; suggestedName: string | null }>;
  /** The print preview's print button pressed: the printed pages saved (Chromium), or the system dialog cancelled (shell). */
  printPreview(pressPrint: () => Promise<void>, shotName: string): Promise<void>;
  /** The serious and critical accessibility violations of the screen shown. */
  axe(): Promise<AxeFinding[]>;
  close(): Promise<void>;
}

const VIEWPORT = { width: 1280, height: 860 };

export function journeyFolder(host: Host): string {
  const folder = join(projectRoot, 'artifacts', 'journeys', host);
  mkdirSync(folder, { recursive: true });
  return folder;
}

let savedFolder: string | null = null;
function scratch(): string {
  if (!savedFolder) {
    const folder = mkdtempSync(join(tmpdir(), 'vdz-parcours-'));
    savedFolder = folder;
    process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
  }
  return savedFolder;
}

/** Chromium on the built web host, with a profile of its own that survives a restart of the browser. */
export class ChromiumJourneyHost implements JourneyHost {
  readonly host = 'chromium' as const;
  private constructor(
    private readonly server: StaticHost,
    private readonly ownsServer: boolean,
    private context: BrowserContext,
    public page: Page,
    public app: PlaywrightDriver,
    readonly dataFolder: string,
  ) {}

  static async start(server?: StaticHost): Promise<ChromiumJourneyHost> {
    const own = !server;
    const host = server ?? (await startStaticHost(distDir));
    const { context, profile } = await launchChromiumContext({ locale: 'fr-FR', viewport: VIEWPORT });
    const page = await ChromiumJourneyHost.open(context, host);
    return new ChromiumJourneyHost(host, own, context, page, new PlaywrightDriver(page), profile);
  }

  private static async open(context: BrowserContext, server: StaticHost): Promise<Page> {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.goto(`${server.origin}/`, { waitUntil: 'load' });
    return page;
  }

  async restart(whileStopped?: (dataFolder: string) => void | Promise<void>): Promise<void> {
    await this.context.close();
    await whileStopped?.(this.dataFolder);
    const { context } = await launchChromiumContext({ profile: this.dataFolder, locale: 'fr-FR', viewport: VIEWPORT });
    this.context = context;
    this.page = await ChromiumJourneyHost.open(context, this.server);
    this.app = new PlaywrightDriver(this.page);
  }

  async another(): Promise<JourneyHost> {
    // The same origin in another profile: a new installation of the web application.
    return ChromiumJourneyHost.start(this.server);
  }

  async saveFile(trigger: () => Promise<void>): Promise<{ bytes: Buffer; suggestedName: string | null }> {
    const download = this.page.waitForEvent('download');
    await trigger();
    const file = await download;
    return { bytes: readFileSync((await file.path())!), suggestedName: file.suggestedFilename() };
  }

  async printPreview(_pressPrint: () => Promise<void>, shotName: string): Promise<void> {
    // Headless Chromium has no print dialog: the printed pages are what the print style sheet gives.
    await this.page.emulateMedia({ media: 'print' });
    try {
      writeFileSync(join(journeyFolder(this.host), `${shotName}.pdf`), await this.page.pdf({ preferCSSPageSize: true, printBackground: true }));
    } finally {
      await this.page.emulateMedia({ media: 'screen' });
    }
  }

  axe(): Promise<AxeFinding[]> {
    return seriousViolations(this.page);
  }

  async close(): Promise<void> {
    await this.context.close().catch(() => undefined);
    if (this.ownsServer) await this.server.close();
    rmSync(this.dataFolder, { recursive: true, force: true });
  }
}

const require = createRequire(import.meta.url);
let axeSource: string | null = null;

/** The real desktop shell under Xvfb through WebKitWebDriver, with its own data folder. */
export class ShellJourneyHost implements JourneyHost {
  readonly host = 'shell' as const;
  private constructor(
    public session: ShellSession,
    public app: ShellDriver,
  ) {}

  static async start(dataDir?: string): Promise<ShellJourneyHost> {
    const session = await ShellSession.start(undefined, {}, dataDir);
    await session.waitForPage();
    return new ShellJourneyHost(session, new ShellDriver(session));
  }

  get dataFolder(): string {
    return this.session.dataDir;
  }

  async restart(whileStopped?: (dataFolder: string) => void | Promise<void>): Promise<void> {
    const dataDir = this.session.dataDir;
    await this.session.close({ keepData: true });
    await whileStopped?.(dataDir);
    this.session = await ShellSession.start(undefined, {}, dataDir);
    await this.session.waitForPage();
    this.app = new ShellDriver(this.session);
  }

  another(): Promise<JourneyHost> {
    return ShellJourneyHost.start();
  }

  async saveFile(trigger: () => Promise<void>, fileName: string): Promise<{ bytes: Buffer; suggestedName: string | null }> {
    const display = shellDisplay(this.session.dataDir);
    const target = join(scratch(), `${Date.now()}-${fileName}`);
    await trigger();
    const chooser = await waitForNativeWindow(display, '^Enregistrer( le fichier)?$');
    const suggested = null;
    // The name field has the focus, holding the suggested name: a full path replaces it.
    nativeKeys(display, chooser, 'ctrl+a');
    nativeType(display, chooser, target);
    nativeKeys(display, chooser, 'Return');
    await waitForNativeWindowGone(display, '^Enregistrer( le fichier)?$');
    // Written once the dialog has answered: wait until the size stops changing.
    let last = -1;
    await poll(`${fileName} written`, async () => {
      if (!existsSync(target)) return false;
      const size = statSync(target).size;
      const settled = size > 0 && size === last;
      last = size;
      return settled;
    }, 30_000);
    return { bytes: readFileSync(target), suggestedName: suggested };
  }

  async printPreview(pressPrint: () => Promise<void>, shotName: string): Promise<void> {
    const display = shellDisplay(this.session.dataDir);
    await pressPrint();
    const dialog = await waitForNativeWindow(display, '^(Print|Imprimer)$');
    captureScreen(display, `parcours-${shotName}`);
    nativeKeys(display, dialog, 'Escape');
    await waitForNativeWindowGone(display, '^(Print|Imprimer)$');
  }

  async axe(): Promise<AxeFinding[]> {
    // axe-core injected into the page once per load, then run there: the same rules as in Chromium.
    const loaded = await this.app.evaluate<boolean>('return typeof window.axe === "object";');
    if (!loaded) {
      axeSource ??= readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
      await this.session.executeScript(`${axeSource}; return true;`);
    }
    return this.app.evaluate<AxeFinding[]>(
      `const results = await window.axe.run(document, { resultTypes: ['violations'] });
       return results.violations
         .filter((v) => v.impact === 'serious' || v.impact === 'critical')
         .map((v) => ({ id: v.id, impact: v.impact, help: v.help, targets: v.nodes.map((n) => n.target.join(' ')) }));`,
    );
  }

  async close(): Promise<void> {
    await this.session.close();
  }
}

// --- What every journey checks on the screens it reaches ------------------------------------------------------------

/** The findings of one journey: accessibility violations and wrong-language texts, by screen. */
export class ScreenChecks {
  readonly accessibility: { screen: string; findings: AxeFinding[] }[] = [];
  readonly language: { screen: string; faults: string[] }[] = [];
  readonly shots: string[] = [];

  constructor(
    private readonly journeyHost: () => JourneyHost,
    private readonly english = false,
    /** Data shown on the screens (names typed by the user), left out of the language check. */
    private readonly data: readonly string[] = [],
  ) {}

  /** A screenshot of the screen under artifacts/journeys/<host>/, its accessibility check and, in English, its words. */
  async screen(name: string): Promise<void> {
    const target = this.journeyHost();
    const path = join(journeyFolder(target.host), `${name}.png`);
    if (target.app instanceof PlaywrightDriver) await target.app.page.screenshot({ path });
    else writeFileSync(path, await (target.app as ShellDriver).session.screenshot());
    this.shots.push(path);
    const findings = await target.axe();
    if (findings.length) this.accessibility.push({ screen: name, findings });
    if (this.english) {
      const faults = await notEnglish(target.app, this.data);
      if (faults.length) this.language.push({ screen: name, faults });
    }
  }
}

/** Words that only a French screen shows (whole words, any case). */
export const FRENCH_MARKERS = [
  'le', 'la', 'les', 'des', 'du', 'une', 'et', 'avec', 'pour', 'dans', 'aucun', 'aucune', 'fermer', 'annuler',
  'enregistrer', 'imprimer', 'ajouter', 'supprimer', 'réglages', 'mot de passe', 'génogramme', 'personne', 'père',
  'mère', 'frère', 'sœur', 'enfant', 'conjoint', 'fiche', 'lien', 'calques', 'événements', 'créer', 'déverrouiller',
  'verrouiller', 'sauvegarde', 'aide', 'suivant', 'précédent', 'étape', 'quitter', 'chargement',
] as const;

/** A dictionary key shown as such: lower-case words joined by dots. */
export const RAW_KEY = /^[a-z]+(\.[a-zA-Z0-9]+)+$/;

/** The families of the dictionary's keys ("accueil", "fiche"…): a dotted word of another family is no key (a web address). */
const KEY_FAMILIES = new Set(
  Object.keys(JSON.parse(readFileSync(join(projectRoot, 'ui', 'i18n', 'fr.json'), 'utf8')) as Record<string, string>).map((key) => key.split('.')[0]),
);

function looksLikeKey(token: string): boolean {
  return RAW_KEY.test(token) && KEY_FAMILIES.has(token.split('.')[0]);
}

/**
 * The French words and raw keys of what the screen shows: its visible text and the names and hints of visible
 * elements (aria-label, title, placeholder), as a user of a screen reader hears them. `ignore` lists data (names typed
 * by the user) that may look like either.
 */
export async function notEnglish(app: AppDriver, ignore: readonly string[] = []): Promise<string[]> {
  const texts = await app.evaluate<string[]>(
    `const visible = (el) => {
       if (el.closest('[hidden],[inert],[aria-hidden="true"]')) return false;
       const style = getComputedStyle(el);
       return style.visibility !== 'hidden' && style.display !== 'none' && el.getClientRects().length > 0;
     };
     const out = [document.body.innerText];
     for (const el of document.querySelectorAll('[aria-label],[title],[placeholder]')) {
       if (!visible(el)) continue;
       for (const attribute of ['aria-label', 'title', 'placeholder']) {
         const value = el.getAttribute(attribute);
         if (value) out.push(value);
       }
     }
     return out;`,
  );
  return languageFaults(texts, ignore);
}

export function languageFaults(texts: readonly string[], ignore: readonly string[] = []): string[] {
  const faults = new Set<string>();
  const markers = new RegExp(`(?<![\\p{L}\\p{N}])(${FRENCH_MARKERS.join('|')})(?![\\p{L}\\p{N}])`, 'iu');
  for (const text of texts) {
    for (const line of text.split('\n')) {
      let cleaned = line;
      for (const data of ignore) cleaned = cleaned.split(data).join(' ');
      const found = markers.exec(cleaned);
      if (found) faults.add(`French «${found[1]}» in «${line.trim().slice(0, 120)}»`);
      for (const token of cleaned.split(/\s+/)) {
        const bare = token.replace(/^[(«"'“[]+|[)»"'”\],:;!?]+$/g, '');
        if (looksLikeKey(bare)) faults.add(`raw key «${bare}»`);
      }
    }
  }
  return [...faults];
}

/** Runs a journey, prints how long it took and returns its result. */
export async function timed<T>(journey: string, host: Host, run: () => Promise<T>): Promise<T> {
  const started = Date.now();
  try {
    return await run();
  } finally {
    console.log(`Parcours « ${journey} » (${host}) : ${((Date.now() - started) / 1000).toFixed(1)} s`);
  }
}
