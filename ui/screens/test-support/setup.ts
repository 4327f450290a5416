// Shared set-up of the Vitest run. Component tests (happy-dom) unmount what they drew after each test; the
// testing library only does that by itself when test functions are globals, which they are not here.
import { afterEach } from 'vitest';

if (typeof document !== 'undefined') {
  const { cleanup } = await import('@testing-library/react');
  afterEach(() => {
    cleanup();
  });
}
