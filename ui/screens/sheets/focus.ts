// Where the focus goes when the element holding it disappears: a person's symbol on the canvas, else the canvas
// region. Node ids are compared as attribute values, never put into a selector (an id is text from a file).
import { CANVAS_HOOKS } from '../workspace/contracts.ts';

/** The focusable symbol of a node on the canvas, when it is drawn. */
export function nodeSymbol(id: string, doc: Document = document): HTMLElement | null {
  for (const element of doc.querySelectorAll<HTMLElement>(`[${CANVAS_HOOKS.nodeIdAttribute}]`)) {
    if (element.getAttribute(CANVAS_HOOKS.nodeIdAttribute) === id) return element;
  }
  return null;
}

/** Focuses the canvas region (made focusable for this when it is not); true when it took the focus. */
export function focusCanvasRegion(doc: Document = document): boolean {
  const region = doc.querySelector<HTMLElement>(`[data-visite="${CANVAS_HOOKS.region}"]`);
  if (!region) return false;
  if (region.tabIndex < 0 && !region.hasAttribute('tabindex')) region.setAttribute('tabindex', '-1');
  region.focus();
  return doc.activeElement === region;
}

/** Focuses the first element that exists and takes the focus. */
export function focusFirst(...candidates: (HTMLElement | null | undefined)[]): boolean {
  for (const element of candidates) {
    if (!element || !element.isConnected) continue;
    element.focus();
    if (element.ownerDocument.activeElement === element) return true;
  }
  return false;
}

/**
 * After a deletion confirmed in a dialog: the dialog gives the focus back to its opener, which went with the deleted
 * record, so the focus may have fallen to the page body; it goes to the canvas region then.
 */
export function focusCanvasIfLost(doc: Document = document): void {
  setTimeout(() => {
    const active = doc.activeElement;
    if (!active || active === doc.body || !active.isConnected) focusCanvasRegion(doc);
  }, 0);
}
