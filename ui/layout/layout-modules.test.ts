import { readFileSync } from 'node:fs';
import { dirname, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// The layout's modules as the bundler meets them: relative imports followed from the entry points.
const here = dirname(fileURLToPath(import.meta.url));

function importsOf(file: string): string[] {
  const source = readFileSync(file, 'utf8');
  const specifiers = source.matchAll(/(?:^|\n)\s*(?:import|export)\b(?:[^;']*?\bfrom)?\s*'(\.{1,2}\/[^']+)'/g);
  return [...specifiers].map((m) => resolve(dirname(file), m[1]));
}

/** Every module reached from `entry`, and the import cycles met on the way (each as the files around it). */
function walk(entry: string): { reached: Set<string>; cycles: string[][] } {
  const reached = new Set<string>();
  const cycles: string[][] = [];
  const path: string[] = [];
  const visit = (file: string) => {
    const open = path.indexOf(file);
    if (open >= 0) {
      cycles.push(path.slice(open).map((f) => relative(here, f)));
      return;
    }
    if (reached.has(file)) return;
    reached.add(file);
    path.push(file);
    for (const next of importsOf(file)) visit(next);
    path.pop();
  };
  visit(entry);
  return { reached, cycles };
}

describe('the layout modules', () => {
  it.each(['index.ts', 'layout.worker.ts'])('reach no test oracle and no import cycle from %s', (entry) => {
    const { reached, cycles } = walk(resolve(here, entry));
    const layoutModules = [...reached].filter((f) => f.startsWith(here)).map((f) => relative(here, f));
    expect(layoutModules).toContain('placement/placement.ts');
    expect(layoutModules.filter((f) => f.includes('.oracle.') || f.includes('.test.'))).toEqual([]);
    expect(cycles).toEqual([]);
  });
});
