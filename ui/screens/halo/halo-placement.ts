// Where the halo's groups stand around the selected person, in screen pixels, so that no button covers what the
// card draws: the date labels and the padlock stand above the symbol box (outside the measured card, at the view's
// scale), the age inside the symbol, the name, badges and analysis dots below it inside the card.
import { PERSON_CARD, SYMBOL, personTexts, type NodeView } from '../../render/index.ts';

/** Least space between a top group and what is drawn above the symbol. */
const CLEARANCE = 6;
/** The parents button sits this far above the symbol box when nothing is drawn above it. */
const PARENTS_OFFSET = 14;
/** The actions toolbar stands this much higher than the parents button. */
const ACTIONS_ABOVE_PARENTS = 38;
/** A second row of dates (stacked birth and death labels) pushes the top groups up by one line. */
const STACKED_LINE = 12;
/** Offset of the partner, link and child groups from the card's edge. */
const SIDE_OFFSET = 14;

export interface HaloPlacement {
  /** Offsets from the card's edge, in screen pixels. */
  readonly parents: number;
  readonly actions: number;
  readonly side: number;
  readonly child: number;
  /** Distance from the card's top to the middle of the symbol, in screen pixels: the side groups centre there. */
  readonly symbolMiddle: number;
}

/** Height, in canvas units, of what the card draws above its symbol box. */
export function labelsAboveSymbol(person: NodeView): number {
  const texts = personTexts(person);
  const pinned = (person.data as { metadata?: { pinned?: boolean } }).metadata?.pinned === true;
  const dates = texts.naissance !== '' || texts.deces !== '' ? (texts.empile ? PERSON_CARD.dateLabelTopStacked : PERSON_CARD.dateLabelTop) : 0;
  return Math.max(dates, pinned ? PERSON_CARD.padlockOffset : 0);
}

export function haloPlacement(person: NodeView, zoom: number): HaloPlacement {
  const stacked = personTexts(person).empile;
  const usual = PARENTS_OFFSET + (stacked ? STACKED_LINE * zoom : 0);
  const above = labelsAboveSymbol(person);
  const parents = Math.max(usual, above > 0 ? above * zoom + CLEARANCE : 0);
  return {
    parents,
    actions: parents + ACTIONS_ABOVE_PARENTS,
    side: SIDE_OFFSET,
    child: SIDE_OFFSET,
    symbolMiddle: SYMBOL.centre * zoom,
  };
}
