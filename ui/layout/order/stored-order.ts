import type { NodeId } from '../graph.ts';
import type { LayoutOrder } from './layout-order.ts';

/** Where ids missing from a remembered row go: after every remembered one. */
const ABSENT = Number.MAX_SAFE_INTEGER;

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === null;
}

/**
 * Re-sorts each computed row by the remembered order of the document (`ordreDisposition`). Ids the remembered row
 * does not hold follow in their computed order; remembered ids that left the row are ignored. Returns null when
 * the remembered order is unusable or changes nothing.
 */
export function applyStoredOrder(stored: unknown, computed: LayoutOrder): LayoutOrder | null {
  if (!isPlainObject(stored)) return null;
  const result: LayoutOrder = new Map();
  let changed = false;
  for (const [generation, list] of computed) {
    const key = String(generation);
    const remembered = Object.prototype.hasOwnProperty.call(stored, key) ? stored[key] : undefined;
    if (!Array.isArray(remembered)) {
      result.set(generation, [...list]);
      continue;
    }
    const position = new Map<NodeId, number>();
    remembered.forEach((entry, index) => {
      if (typeof entry === 'string' && !position.has(entry)) position.set(entry, index);
    });
    const rank = (id: NodeId) => position.get(id) ?? ABSENT;
    const sorted = [...list].sort((a, b) => rank(a) - rank(b));
    if (!changed && sorted.some((id, i) => id !== list[i])) changed = true;
    result.set(generation, sorted);
  }
  return changed ? result : null;
}

/** The order as the document stores it: generation as decimal text → a copy of its row. */
export function orderToRecord(order: LayoutOrder): Record<string, NodeId[]> {
  const record: Record<string, NodeId[]> = {};
  for (const generation of [...order.keys()].sort((a, b) => a - b)) {
    record[String(generation)] = [...order.get(generation)!];
  }
  return record;
}

/** A deep copy of an order, so a move can change it without touching the one it came from. */
export function copyOrder(order: LayoutOrder): LayoutOrder {
  const copy: LayoutOrder = new Map();
  for (const [generation, list] of order) copy.set(generation, [...list]);
  return copy;
}
