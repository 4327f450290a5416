import { readFileSync } from 'node:fs';
import { defineConfig } from 'vitest/config';

const version = readFileSync(new URL('./VERSION', import.meta.url), 'utf8').trim();

export default defineConfig({
  define: { __APP_VERSION__: JSON.stringify(version) },
  test: {
    include: ['ui/**/*.test.ts', 'ui/**/*.test.tsx', 'scripts/**/*.test.ts'],
    exclude: ['node_modules/**', 'e2e/**', 'bench/**', 'dist/**'],
    environment: 'node',
    testTimeout: 30_000,
  },
});
