/**
 * The large golden cases of the layout, too slow for the unit suite: `npx tsx bench/layout-golden.ts` lays out the
 * synthetic families of 1000 and 2000 persons and compares each outcome's digest with the recorded one. Exits
 * with status 1 when one differs.
 */
import { canonicalLayout, digest, goldenRuns, syntheticInput } from './layout-golden-cases.ts';

const RECORDED: readonly (readonly [number, number, string, string])[] = [
  [1000, 1, 'c3f09fb136701c54', 'dcc8c38746a58e14'],
  [1000, 2, '70c429445bdb497c', '9f6d091cc4ea0455'],
  [1000, 3, 'de5c48c00b752f6b', '6b7947df2ebd0c20'],
  [2000, 1, '0293f24fbadb1179', 'd75050d68796c89a'],
];

let failed = 0;
for (const [persons, seed, first, again] of RECORDED) {
  const start = performance.now();
  const [a, b] = goldenRuns(syntheticInput(persons, seed));
  const got = [digest(canonicalLayout(a)), digest(canonicalLayout(b))];
  const same = got[0] === first && got[1] === again;
  if (!same) failed++;
  console.log(
    `${same ? 'same' : 'DIFFERENT'} ${persons} persons seed ${seed}: ${got.join(' ')}` +
      `${same ? '' : ` (recorded ${first} ${again})`} in ${(performance.now() - start).toFixed(0)} ms`,
  );
}
process.exit(failed > 0 ? 1 : 0);
