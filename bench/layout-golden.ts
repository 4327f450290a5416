/**
 * The large golden cases of the layout, too slow for the unit suite: `npx tsx bench/layout-golden.ts` lays out the
 * synthetic families of 1000 and 2000 persons and compares each outcome's digest with the recorded one. Exits
 * with status 1 when one differs.
 */
import { canonicalLayout, digest, goldenRuns, syntheticInput } from './layout-golden-cases.ts';

const RECORDED: readonly (readonly [number, number, string, string])[] = [
  [1000, 1, '74b9c1937c53784b', 'c9bae9186f8cd193'],
  [1000, 2, 'ad26bc7765566de3', 'bf9303c6bb30e169'],
  [1000, 3, '5c67e52abfe4f895', '12eb27caa09ed240'],
  [2000, 1, '8411ff2dfab687a7', '26cb9919ea0f4c0e'],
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
