/**
 * The large golden cases of the layout, too slow for the unit suite: `npx tsx bench/layout-golden.ts` lays out the
 * synthetic families of 1000 and 2000 persons and compares each outcome's digest with the recorded one. Exits
 * with status 1 when one differs.
 */
import { canonicalLayout, digest, goldenRuns, syntheticInput } from './layout-golden-cases.ts';

const RECORDED: readonly (readonly [number, number, string, string])[] = [
  [1000, 1, 'bf07fbc9e05f24c8', 'f06dd081480ef2d2'],
  [1000, 2, '71cdc907493fc79e', '4b4f024d3428a730'],
  [1000, 3, '5754791a1774dc21', 'c2facb6d6835ca60'],
  [2000, 1, 'a48d3386e777d782', '9b8050baf3198c27'],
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
