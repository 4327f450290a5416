// The driver over a Playwright page (Chromium on the web host).
import type { Locator, Page } from 'playwright-core';
import { poll, screenshotPath, type AppDriver, type FocusedElement, type Name, type Role, type WaitOptions } from './driver.ts';
import { PAGE_QUERIES } from './page-queries.ts';

const DEFAULT_TIMEOUT = 15_000;

export class PlaywrightDriver implements AppDriver {
  readonly host = 'chromium' as const;

  constructor(readonly page: Page) {}

  private byRole(role: Role, name: Name): Locator {
    return this.page.getByRole(role as Parameters<Page['getByRole']>[0], { name, exact: typeof name === 'string' });
  }

  private byLabel(label: Name): Locator {
    return this.page.getByLabel(label, { exact: typeof label === 'string' }).first();
  }

  async click(role: Role, name: Name): Promise<void> {
    await this.byRole(role, name).first().click();
  }

  async fill(label: Name, text: string): Promise<void> {
    await this.byLabel(label).fill(text);
  }

  async selectOption(label: Name, option: string): Promise<void> {
    const select = this.byLabel(label);
    const values = await select.locator('option').evaluateAll((options) => options.map((o) => (o as HTMLOptionElement).value));
    await select.selectOption(values.includes(option) ? { value: option } : { label: option });
  }

  async setChecked(label: Name, checked: boolean): Promise<void> {
    await this.byLabel(label).setChecked(checked);
  }

  async press(key: string): Promise<void> {
    await this.page.keyboard.press(key === 'Space' ? ' ' : key);
  }

  async type(text: string): Promise<void> {
    await this.page.keyboard.type(text);
  }

  async waitFor(role: Role, name: Name, options: WaitOptions = {}): Promise<void> {
    await this.byRole(role, name).first().waitFor({ state: 'visible', timeout: options.timeoutMs ?? DEFAULT_TIMEOUT });
  }

  async waitForGone(role: Role, name: Name, options: WaitOptions = {}): Promise<void> {
    await poll(`${role} "${String(name)}" to go`, async () => (await this.byRole(role, name).count()) === 0, options.timeoutMs ?? DEFAULT_TIMEOUT);
  }

  async waitForScreen(screen: string, options: WaitOptions = {}): Promise<void> {
    await this.page.locator(`[data-ecran="${screen}"]`).waitFor({ state: 'attached', timeout: options.timeoutMs ?? DEFAULT_TIMEOUT });
  }

  async waitForText(text: Name, options: WaitOptions = {}): Promise<void> {
    await this.page.getByText(text, { exact: typeof text === 'string' }).first().waitFor({ state: 'visible', timeout: options.timeoutMs ?? DEFAULT_TIMEOUT });
  }

  async isVisible(role: Role, name: Name): Promise<boolean> {
    return this.byRole(role, name).first().isVisible();
  }

  async isEnabled(role: Role, name: Name): Promise<boolean> {
    return this.byRole(role, name).first().isEnabled();
  }

  async valueOf(label: Name): Promise<string> {
    return this.byLabel(label).inputValue();
  }

  async textOf(role: Role, name: Name): Promise<string> {
    return (await this.byRole(role, name).first().innerText()).trim();
  }

  async focused(): Promise<FocusedElement> {
    return this.page.evaluate(`(() => { ${PAGE_QUERIES};
      const el = document.activeElement;
      if (!el || el === document.body) return { role: '', name: '', tag: el ? 'body' : '' };
      return { role: window.__vdz.role(el), name: window.__vdz.name(el), tag: el.tagName.toLowerCase() };
    })()`);
  }

  async evaluate<T = unknown>(body: string, ...args: unknown[]): Promise<T> {
    return this.page.evaluate(`(async function () { ${body} }).apply(null, ${JSON.stringify(args)})`) as Promise<T>;
  }

  async reload(): Promise<void> {
    await this.page.reload({ waitUntil: 'load' });
  }

  async screenshot(name: string): Promise<string> {
    const path = screenshotPath(name, this.host);
    await this.page.screenshot({ path, fullPage: false });
    return path;
  }
}
