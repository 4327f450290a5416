import { defineConfig } from 'vitest/config';

// End-to-end suites: real Chromium on the built web host, and the real desktop shell through WebKitWebDriver.
// They share the machine's two cores, so files run one after the other.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
