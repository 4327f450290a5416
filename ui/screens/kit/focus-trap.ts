// The focus trap every modal uses: focus enters the box, Tab and Shift+Tab cycle inside it, Escape cancels, and
// when the box goes away focus returns to where it was, or to a named fallback when that element is gone, so
// that it never falls to the page body.
import { useEffect, useRef, type RefObject } from 'react';

/** An element to focus later: the element itself, a ref to it, or a function that finds it at that moment. */
export type FocusTarget = HTMLElement | null | undefined | RefObject<HTMLElement | null> | (() => HTMLElement | null | undefined);

export interface FocusTrapOptions {
  /** Called on Escape pressed inside the box; without it Escape is left alone (the recovery sheet). */
  onEscape?: () => void;
  /** Where focus goes on close when the element that had it before is no longer in the document. */
  fallback?: FocusTarget;
  /** What takes focus on open; by default an element marked `data-autofocus`, else the first focusable one. */
  initialFocus?: FocusTarget;
  /** False suspends the trap (the box stays drawn). */
  active?: boolean;
}

const FOCUSABLE = [
  'a[href]',
  'area[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'iframe',
  '[contenteditable="true"]',
  '[tabindex]',
].join(',');

function isHidden(element: HTMLElement): boolean {
  if (element.hidden || element.closest('[hidden],[inert]')) return true;
  const style = element.ownerDocument.defaultView?.getComputedStyle(element);
  return !!style && (style.display === 'none' || style.visibility === 'hidden');
}

/** The elements Tab reaches inside `box`, in document order. */
export function focusableIn(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => {
    const tabIndex = element.getAttribute('tabindex');
    if (tabIndex !== null && Number(tabIndex) < 0) return false;
    return !isHidden(element);
  });
}

export function resolveFocusTarget(target: FocusTarget): HTMLElement | null {
  if (!target) return null;
  if (typeof target === 'function') return target() ?? null;
  if ('current' in target) return target.current;
  return target;
}

/** Focuses the element when it can take focus, and says whether it did. */
export function focusElement(element: HTMLElement | null): boolean {
  if (!element || !element.isConnected) return false;
  element.focus({ preventScroll: false });
  return element.ownerDocument.activeElement === element;
}

/**
 * Traps focus in the element of `ref` while it is mounted (and `active`). Listens on the box itself, not the
 * document, so an inner dialog drawn elsewhere in the page keeps its own keys.
 */
export function useFocusTrap(ref: RefObject<HTMLElement | null>, options: FocusTrapOptions = {}): void {
  const latest = useRef(options);
  latest.current = options;
  const active = options.active ?? true;
  // Read while drawing, before the box exists: by the time effects run, a field marked autoFocus inside the box
  // already holds the focus.
  const opener = useRef<HTMLElement | null | undefined>(undefined);
  if (opener.current === undefined && typeof document !== 'undefined') {
    const current = document.activeElement;
    opener.current = current instanceof HTMLElement && current !== document.body ? current : null;
  }

  useEffect(() => {
    const box = ref.current;
    if (!active || !box) return undefined;
    const doc = box.ownerDocument;
    const previous = opener.current && !box.contains(opener.current) ? opener.current : null;

    if (!box.contains(doc.activeElement)) {
      const chosen =
        resolveFocusTarget(latest.current.initialFocus) ??
        box.querySelector<HTMLElement>('[data-autofocus]') ??
        focusableIn(box)[0] ??
        null;
      if (!focusElement(chosen)) {
        if (!box.hasAttribute('tabindex')) box.setAttribute('tabindex', '-1');
        box.focus();
      }
    }

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        const onEscape = latest.current.onEscape;
        // The modal is the top layer: Escape never reaches what lies beneath it, handled or not.
        event.stopPropagation();
        if (onEscape) {
          event.preventDefault();
          onEscape();
        }
        return;
      }
      if (event.key !== 'Tab') return;
      const items = focusableIn(box);
      if (items.length === 0) {
        event.preventDefault();
        box.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const current = doc.activeElement as HTMLElement | null;
      const index = current ? items.indexOf(current) : -1;
      if (index === -1 && current && current !== box && box.contains(current)) {
        // The focus sits where Tab never stops (a heading given the focus on purpose): go on from its place in
        // the box rather than back to its first control.
        const following = items.find((item) => current.compareDocumentPosition(item) & Node.DOCUMENT_POSITION_FOLLOWING);
        const preceding = items.filter((item) => current.compareDocumentPosition(item) & Node.DOCUMENT_POSITION_PRECEDING).pop();
        event.preventDefault();
        (event.shiftKey ? (preceding ?? last) : (following ?? first)).focus();
        return;
      }
      if (event.shiftKey && (current === first || index === -1)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (current === last || index === -1)) {
        event.preventDefault();
        first.focus();
      }
    };
    box.addEventListener('keydown', onKeyDown);

    return () => {
      box.removeEventListener('keydown', onKeyDown);
      // Give focus back only when it was inside the box or has fallen to the body: a click elsewhere that closed
      // the dialog keeps its own target.
      const restore = () => {
        const now = doc.activeElement;
        // The box is still shown and holds the focus: the trap was only set up again (development runs effects
        // twice), so there is nothing to give back.
        if (box.isConnected && now && box.contains(now)) return;
        if (now && now !== doc.body && !box.contains(now) && now.isConnected) return;
        if (previous && previous.isConnected && focusElement(previous)) return;
        focusElement(resolveFocusTarget(latest.current.fallback));
      };
      // The cleanup runs before the box leaves the page when it unmounts; wait for that so the test above sees
      // where focus really is.
      if (box.isConnected) queueMicrotask(restore);
      else restore();
    };
  }, [ref, active]);
}
