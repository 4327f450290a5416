import { applyCoupleFields } from '../model/couple-fields.ts';
import type { Link } from '../model/types.ts';
import type { LinkView } from './types.ts';

/** Copies of the links in which both partner links of a couple carry the same couple fields (drawing only). */
export function reconciledLinks<L extends LinkView>(links: readonly L[]): L[] {
  const withData = links.map((l) => (l.data ? l : ({ ...l, data: {} } as L)));
  return applyCoupleFields(withData as unknown as readonly Link[]) as unknown as L[];
}
