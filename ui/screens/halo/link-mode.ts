// Link mode as decisions: what a click (or Enter, or Space) on a person means while a link is pending, and how the
// role chosen for an abuse is stored once the link exists. The workspace asks, then carries the answer out; nothing
// here touches the page or the document.
import { translate } from '../../i18n/index.ts';
import { coupleGuard, linkGuard, type Direction, type EmotionalType, type Link, type NodeId } from '../../model/index.ts';
import type { PendingLink } from '../workspace/contracts.ts';

export type LinkModeOutcome =
  /** Stay in link mode and show this text in the bar. */
  | { readonly kind: 'refused'; readonly message: string }
  /** Make a couple, the start person on the left. */
  | { readonly kind: 'couple'; readonly start: NodeId; readonly other: NodeId }
  /** Make a direct link; `direction` is the start person's role, relative to start → other. */
  | {
      readonly kind: 'link';
      readonly start: NodeId;
      readonly other: NodeId;
      readonly quality: EmotionalType;
      readonly direction?: Direction;
    };

/** The answer to a person picked while `pending` waits, `start` being the person link mode began from. */
export function linkModeOutcome(pending: PendingLink, start: NodeId | null, picked: NodeId, links: readonly Link[]): LinkModeOutcome {
  if (start === null || start === picked) return { kind: 'refused', message: translate('lien.garde.autreQueDepart') };
  if (pending.kind === 'union') {
    const reason = coupleGuard(start, picked, links);
    return reason ? { kind: 'refused', message: reason } : { kind: 'couple', start, other: picked };
  }
  const reason = linkGuard(start, picked, links, 'normal', pending.value);
  if (reason) return { kind: 'refused', message: reason };
  return {
    kind: 'link',
    start,
    other: picked,
    quality: pending.value,
    ...(pending.direction !== undefined ? { direction: pending.direction } : {}),
  };
}

/**
 * The direction stored on a new link made in link mode. The builder chooses the link's ends (the older generation
 * is the source, and in one row the left person); when that made the start person the target, `aToB` and `bToA`
 * change places so that the start person keeps the role chosen for it. `mutuelle` and no direction stay as they are.
 */
export function storedDirection(role: Direction, start: NodeId, link: Pick<Link, 'source' | 'target'>): Direction {
  if (link.source === start || link.target !== start) return role;
  if (role === 'aToB') return 'bToA';
  if (role === 'bToA') return 'aToB';
  return role;
}
