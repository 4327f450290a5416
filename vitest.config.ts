import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import { licenceNoticesPlugin } from './scripts/licence-notices.ts';

const version = readFileSync(new URL('./VERSION', import.meta.url), 'utf8').trim();

export default defineConfig({
  // Resolves `virtual:open-source-libraries` for screens under test, as the build does.
  plugins: [licenceNoticesPlugin({ nodeModules: fileURLToPath(new URL('./node_modules', import.meta.url)), productVersion: version })],
  define: { __APP_VERSION__: JSON.stringify(version) },
  test: {
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx', 'scripts/**/*.test.ts'],
    exclude: ['node_modules/**', 'e2e/**', 'bench/**', 'dist/**'],
    // Pure modules run in Node; component tests put `// @vitest-environment happy-dom` on their first line.
    environment: 'node',
    setupFiles: ['ui/screens/test-support/setup.ts'],
    testTimeout: 30_000,
  },
});
