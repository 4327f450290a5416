// happy-dom lays nothing out: every element measures 0 × 0. The canvas draws only what is in view, so component
// tests give elements a size for the canvas to see a view (and, the view fitted, every symbol in it).
import { afterAll, beforeAll } from 'vitest';

export function giveElementsASize(width = 1600, height = 1000): void {
  const saved = new Map<string, PropertyDescriptor | undefined>();
  const sizes: Record<string, number> = { offsetWidth: width, offsetHeight: height, clientWidth: width, clientHeight: height };
  beforeAll(() => {
    for (const [name, value] of Object.entries(sizes)) {
      saved.set(name, Object.getOwnPropertyDescriptor(HTMLElement.prototype, name));
      Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
    }
  });
  afterAll(() => {
    for (const [name, descriptor] of saved) {
      if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor);
      else delete (HTMLElement.prototype as unknown as Record<string, unknown>)[name];
    }
  });
}
