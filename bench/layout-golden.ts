/**
 * The large golden cases of the layout, too slow for the unit suite: `npx tsx bench/layout-golden.ts` lays out the
 * synthetic families of 1000 and 2000 persons and compares each outcome's digest with the recorded one. Exits
 * with status 1 when one differs.
 */
import { canonicalLayout, digest, goldenRuns, syntheticInput } from './layout-golden-cases.ts';

const RECORDED: readonly (readonly [number, number, string, string])[] = [
  [1000, 1, '1491be578ca146d0', 'b44781247bb78eda'],
  [1000, 2, 'dd237e6ec871964d', 'cac8cf5defc5d831'],
  [1000, 3, '4bec9e7ca69837ec', 'db4b62562b35ff01'],
  [2000, 1, '05d2f2904a0fce51', '524bd8e7556244bf'],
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
