// Finding a drawn node or link by its id. Ids come from files, so they are compared as texts, never written into a
// selector.

/** The element of `kind` (a class selector such as `.react-flow__node`) whose `data-id` is `id`, if drawn. */
export function findCanvasElement(root: ParentNode, kind: string, id: string): Element | null {
  for (const element of root.querySelectorAll(kind)) {
    if (element.getAttribute('data-id') === id) return element;
  }
  return null;
}

/** Gives the keyboard focus to a drawn person's symbol; false when it is not drawn (out of view, or folded away). */
export function focusCanvasNode(root: ParentNode, id: string): boolean {
  const element = findCanvasElement(root, '.react-flow__node', id);
  if (!(element instanceof HTMLElement) && !(element instanceof SVGElement)) return false;
  // The canvas pans to what it shows; the browser's scrolling of the canvas's frame would shift the drawing.
  element.focus({ preventScroll: true });
  return true;
}
