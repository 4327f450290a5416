/**
 * The large golden cases of the layout, too slow for the unit suite: `npx tsx bench/layout-golden.ts` lays out the
 * synthetic families of 1000 and 2000 persons and compares each outcome's digest with the recorded one. Exits
 * with status 1 when one differs.
 */
import { canonicalLayout, digest, goldenRuns, syntheticInput } from './layout-golden-cases.ts';

const RECORDED: readonly (readonly [number, number, string, string])[] = [
  [1000, 1, 'e4a022f1e6de3258', '61065131b965bbac'],
  [1000, 2, '833ed378dd92e261', '1b789ed177d9f6df'],
  [1000, 3, '3754c9c525f9cc18', '4f2f9ecaf57de649'],
  [2000, 1, '96193f4ffd368a74', '055097368e1369cb'],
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
