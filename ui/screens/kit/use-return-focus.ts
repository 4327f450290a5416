// Where the focus goes when a frame holding it is taken off the screen: to a target its owner names (the toggle
// that opened it, a person's symbol), else to a fallback, never to the page body.
import { useEffect, useRef, type RefObject } from 'react';
import { focusElement, resolveFocusTarget, type FocusTarget } from './focus-trap.ts';

export interface ReturnFocusOptions {
  /**
   * Waits for React to finish the update that removes the frame before choosing: the target may be drawn by that
   * same update (the symbol of a person just selected), and the update may already have put the focus elsewhere.
   */
  deferred?: boolean;
  /** Called with the frame's document when the target cannot take the focus. */
  fallback?: (doc: Document) => unknown;
}

/**
 * When the frame of `frame` is removed with the focus inside it (or with the focus already lost to the page body
 * or to a removed element), gives the focus to `target`, else calls `fallback`. Both are read at removal time.
 */
export function useReturnFocus(frame: RefObject<HTMLElement | null>, target: FocusTarget, options: ReturnFocusOptions = {}): void {
  const latest = useRef({ target, options });
  latest.current = { target, options };

  useEffect(() => {
    const element = frame.current;
    return () => {
      const doc = element?.ownerDocument ?? document;
      const lost = () => {
        const active = doc.activeElement;
        return !active || active === doc.body || !active.isConnected || (element?.contains(active) ?? false);
      };
      if (!lost()) return;
      const give = () => {
        if (focusElement(resolveFocusTarget(latest.current.target))) return;
        latest.current.options.fallback?.(doc);
      };
      if (!latest.current.options.deferred) give();
      else queueMicrotask(() => lost() && give());
    };
  }, [frame]);
}
