// The driver over the WebKitWebDriver session of the real desktop shell. Elements are found by a script in the page
// (page-queries.ts) and handed back as WebDriver element references, so that clicks and keys are real input events.
import { writeFileSync } from 'node:fs';
import type { ShellSession } from '../webdriver.ts';
import { poll, screenshotPath, type AppDriver, type FocusedElement, type Name, type Role, type WaitOptions } from './driver.ts';
import { PAGE_QUERIES, wantedName } from './page-queries.ts';

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';
const DEFAULT_TIMEOUT = 15_000;

// WebDriver's codes for the named keys.
const KEYS: Record<string, string> = {
  Enter: '\uE007',
  Tab: '\uE004',
  Escape: '\uE00C',
  Space: ' ',
  Backspace: '\uE003',
  Delete: '\uE017',
  ArrowUp: '\uE013',
  ArrowDown: '\uE015',
  ArrowLeft: '\uE012',
  ArrowRight: '\uE014',
  Home: '\uE011',
  End: '\uE010',
  Shift: '\uE008',
  Control: '\uE009',
  Alt: '\uE00A',
};

type ElementRef = { [ELEMENT_KEY]: string };

export class ShellDriver implements AppDriver {
  readonly host = 'shell' as const;

  constructor(readonly session: ShellSession) {}

  private async find(role: Role, name: Name): Promise<ElementRef | null> {
    return this.session.executeScript<ElementRef | null>(
      `${PAGE_QUERIES}; return window.__vdz.findAll(arguments[0], arguments[1])[0] || null;`,
      [role, wantedName(name)],
    );
  }

  private async findField(label: Name): Promise<ElementRef | null> {
    return this.session.executeScript<ElementRef | null>(`${PAGE_QUERIES}; return window.__vdz.field(arguments[0]);`, [wantedName(label)]);
  }

  private async must(what: string, find: () => Promise<ElementRef | null>): Promise<string> {
    const element = await poll(what, find, DEFAULT_TIMEOUT);
    return element[ELEMENT_KEY];
  }

  async click(role: Role, name: Name): Promise<void> {
    const id = await this.must(`${role} "${String(name)}"`, () => this.find(role, name));
    await this.session.request('POST', `/element/${id}/click`, {});
  }

  async fill(label: Name, text: string): Promise<void> {
    const id = await this.must(`field "${String(label)}"`, () => this.findField(label));
    const element = { [ELEMENT_KEY]: id };
    await this.session.executeScript("arguments[0].scrollIntoView({ block: 'center' }); return true;", [element]);
    try {
      await this.session.request('POST', `/element/${id}/clear`, {});
      await this.session.request('POST', `/element/${id}/value`, { text });
    } catch {
      // WebKit's driver calls some fields not interactable (inside a panel that is still sliding in): empty the
      // field the way React hears it, then type into it as keys.
      await this.session.executeScript(
        `const field = arguments[0];
         field.focus();
         const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
         Object.getOwnPropertyDescriptor(prototype, 'value').set.call(field, '');
         field.dispatchEvent(new Event('input', { bubbles: true }));
         return true;`,
        [element],
      );
      await this.type(text);
    }
  }

  async selectOption(label: Name, option: string): Promise<void> {
    const id = await this.must(`select "${String(label)}"`, () => this.findField(label));
    const done = await this.session.executeScript<boolean>(
      `const select = arguments[0];
       const wanted = arguments[1];
       const found = [...select.options].find((o) => o.value === wanted) || [...select.options].find((o) => o.text.trim() === wanted);
       if (!found) return false;
       // The native setter, so that React sees the change event as a user's.
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set.call(select, found.value);
       select.dispatchEvent(new Event('change', { bubbles: true }));
       return true;`,
      [{ [ELEMENT_KEY]: id }, option],
    );
    if (!done) throw new Error(`no option "${option}" in "${String(label)}"`);
  }

  async setChecked(label: Name, checked: boolean): Promise<void> {
    const id = await this.must(`check box "${String(label)}"`, () => this.findField(label));
    const now = await this.session.executeScript<boolean>('return arguments[0].checked;', [{ [ELEMENT_KEY]: id }]);
    if (now !== checked) await this.session.request('POST', `/element/${id}/click`, {});
  }

  async press(key: string): Promise<void> {
    const parts = key.split('+');
    const codes = parts.map((part) => KEYS[part] ?? part);
    const down = codes.map((value) => ({ type: 'keyDown', value }));
    const up = [...codes].reverse().map((value) => ({ type: 'keyUp', value }));
    await this.session.request('POST', '/actions', { actions: [{ type: 'key', id: 'clavier', actions: [...down, ...up] }] });
    await this.session.request('DELETE', '/actions').catch(() => undefined);
  }

  async type(text: string): Promise<void> {
    const actions = [...text].flatMap((value) => [
      { type: 'keyDown', value },
      { type: 'keyUp', value },
    ]);
    await this.session.request('POST', '/actions', { actions: [{ type: 'key', id: 'clavier', actions }] });
    await this.session.request('DELETE', '/actions').catch(() => undefined);
  }

  async waitFor(role: Role, name: Name, options: WaitOptions = {}): Promise<void> {
    await poll(`${role} "${String(name)}"`, () => this.find(role, name), options.timeoutMs ?? DEFAULT_TIMEOUT);
  }

  async waitForGone(role: Role, name: Name, options: WaitOptions = {}): Promise<void> {
    await poll(`${role} "${String(name)}" to go`, async () => (await this.find(role, name)) === null, options.timeoutMs ?? DEFAULT_TIMEOUT);
  }

  async waitForScreen(screen: string, options: WaitOptions = {}): Promise<void> {
    await poll(
      `screen ${screen}`,
      () => this.session.executeScript<boolean>('return !!document.querySelector(\'[data-ecran="\' + arguments[0] + \'"]\');', [screen]),
      options.timeoutMs ?? DEFAULT_TIMEOUT,
    );
  }

  async waitForText(text: Name, options: WaitOptions = {}): Promise<void> {
    await poll(
      `text "${String(text)}"`,
      () =>
        this.session.executeScript<boolean>(
          `${PAGE_QUERIES};
           const wanted = arguments[0];
           const body = window.__vdz.collapse(document.body.innerText);
           return wanted.regex ? new RegExp(wanted.regex, wanted.flags).test(body) : body.includes(wanted.text);`,
          [wantedName(text)],
        ),
      options.timeoutMs ?? DEFAULT_TIMEOUT,
    );
  }

  async isVisible(role: Role, name: Name): Promise<boolean> {
    return (await this.find(role, name)) !== null;
  }

  async isEnabled(role: Role, name: Name): Promise<boolean> {
    const id = await this.must(`${role} "${String(name)}"`, () => this.find(role, name));
    return (await this.session.request('GET', `/element/${id}/enabled`)) === true;
  }

  async valueOf(label: Name): Promise<string> {
    const id = await this.must(`field "${String(label)}"`, () => this.findField(label));
    return this.session.executeScript<string>('return arguments[0].value;', [{ [ELEMENT_KEY]: id }]);
  }

  async textOf(role: Role, name: Name): Promise<string> {
    const id = await this.must(`${role} "${String(name)}"`, () => this.find(role, name));
    return this.session.executeScript<string>('return arguments[0].innerText.trim();', [{ [ELEMENT_KEY]: id }]);
  }

  async focused(): Promise<FocusedElement> {
    return this.session.executeScript<FocusedElement>(
      `${PAGE_QUERIES};
       const el = document.activeElement;
       if (!el || el === document.body) return { role: '', name: '', tag: el ? 'body' : '' };
       return { role: window.__vdz.role(el), name: window.__vdz.name(el), tag: el.tagName.toLowerCase() };`,
    );
  }

  async evaluate<T = unknown>(body: string, ...args: unknown[]): Promise<T> {
    const outcome = await this.session.executeAsyncScript<{ ok: boolean; value?: T; error?: string }>(
      `const done = arguments[arguments.length - 1];
       const args = Array.prototype.slice.call(arguments, 0, -1);
       (async function () { ${body} }).apply(null, args).then(
         (value) => done({ ok: true, value: value === undefined ? null : value }),
         (e) => done({ ok: false, error: String(e && e.message !== undefined ? e.message : e) }));`,
      args,
    );
    if (!outcome.ok) throw new Error(outcome.error);
    return outcome.value as T;
  }

  async reload(): Promise<void> {
    await this.session.executeScript('location.reload(); return true;');
    await new Promise((r) => setTimeout(r, 200));
    await this.session.waitForPage();
  }

  async screenshot(name: string): Promise<string> {
    const path = screenshotPath(name, this.host);
    writeFileSync(path, await this.session.screenshot());
    return path;
  }
}
