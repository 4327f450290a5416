// The driver every journey talks to, the same in both hosts: find by role and accessible name, fill by label,
// press keys, wait, screenshot. `playwright-driver.ts` implements it over a Chromium page, `shell-driver.ts` over
// the WebKitWebDriver session of the real desktop shell.
import { mkdirSync } from 'node:fs';
import type { Page } from 'playwright-core';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

export type Host = 'chromium' | 'shell';

/**
 * Every ARIA role Playwright knows, and `password`: not an ARIA role, what `focused()` reports for a password
 * field, which has none.
 */
export type Role = Parameters<Page['getByRole']>[0] | 'password';

/** An accessible name: a string matches exactly (spaces collapsed), a RegExp anywhere. */
export type Name = string | RegExp;

export interface WaitOptions {
  timeoutMs?: number;
}

export interface FocusedElement {
  role: string;
  name: string;
  tag: string;
}

export interface AppDriver {
  readonly host: Host;
  click(role: Role, name: Name): Promise<void>;
  /** Replaces the text of the field labelled `label` (a password field too). */
  fill(label: Name, text: string): Promise<void>;
  /** Chooses the option of the select labelled `label` whose value (or, failing that, whose text) is `option`. */
  selectOption(label: Name, option: string): Promise<void>;
  /** Ticks (or unticks) the check box labelled `label`. */
  setChecked(label: Name, checked: boolean): Promise<void>;
  /** A key on the focused element: "Enter", "Tab", "Shift+Tab", "Escape", "Space", "ArrowDown"… */
  press(key: string): Promise<void>;
  /** Types text into the focused element, key by key. */
  type(text: string): Promise<void>;
  /** Waits for a visible element of this role and name. */
  waitFor(role: Role, name: Name, options?: WaitOptions): Promise<void>;
  /** Waits until no visible element of this role and name is left. */
  waitForGone(role: Role, name: Name, options?: WaitOptions): Promise<void>;
  /** Waits for the root to show the named screen (`data-ecran`: cgv, portail, verrou, accueil, dossier…). */
  waitForScreen(screen: string, options?: WaitOptions): Promise<void>;
  /** Waits for visible text somewhere in the page. */
  waitForText(text: Name, options?: WaitOptions): Promise<void>;
  isVisible(role: Role, name: Name): Promise<boolean>;
  isEnabled(role: Role, name: Name): Promise<boolean>;
  /** The value of the field labelled `label`. */
  valueOf(label: Name): Promise<string>;
  /** The visible text of the first element of this role and name. */
  textOf(role: Role, name: Name): Promise<string>;
  focused(): Promise<FocusedElement>;
  /** Runs a function body in the page (`arguments` holds `args`) and returns its (JSON) result; may be async. */
  evaluate<T = unknown>(body: string, ...args: unknown[]): Promise<T>;
  /** Reloads the page, as a restart does (the key in memory is forgotten). */
  reload(): Promise<void>;
  /** Saves a PNG of the window under artifacts/screens/<name>-<host>.png and returns its path. */
  screenshot(name: string): Promise<string>;
}

export const projectRoot = fileURLToPath(new URL('../..', import.meta.url));

export function screenshotPath(name: string, host: Host): string {
  const folder = join(projectRoot, 'artifacts', 'screens');
  mkdirSync(folder, { recursive: true });
  return join(folder, `${name}-${host}.png`);
}

/** Presses Tab (or Shift+Tab) until the focused element has this role and name; fails after `maxTabs`. */
export async function tabTo(app: AppDriver, role: Role, name: Name, maxTabs = 40, key: 'Tab' | 'Shift+Tab' = 'Tab'): Promise<void> {
  for (let i = 0; i <= maxTabs; i++) {
    const now = await app.focused();
    if (now.role === role && nameMatches(now.name, name)) return;
    await app.press(key);
  }
  const last = await app.focused();
  throw new Error(`Tab never reached ${role} "${String(name)}" (last focused: ${last.role} "${last.name}")`);
}

export function nameMatches(actual: string, wanted: Name): boolean {
  const collapsed = actual.replace(/\s+/g, ' ').trim();
  return typeof wanted === 'string' ? collapsed === wanted : wanted.test(collapsed);
}

export async function poll<T>(what: string, probe: () => Promise<T | undefined | null | false>, timeoutMs = 15_000): Promise<T> {
  const until = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== null && value !== false) return value;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}${lastError ? ` (${String(lastError)})` : ''}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
