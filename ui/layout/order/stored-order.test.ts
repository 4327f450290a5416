import { describe, expect, it } from 'vitest';
import type { LayoutOrder } from './layout-order.ts';
import { applyStoredOrder, orderToRecord } from './stored-order.ts';

const computed = (): LayoutOrder =>
  new Map([
    [-1, ['F', 'pu', 'M']],
    [0, ['P', 'u', 'Q', 'S']],
  ]);

describe('applyStoredOrder', () => {
  it.each([
    ['an array', [['M', 'pu', 'F']]],
    ['a text', 'M,pu,F'],
    ['nothing', undefined],
    ['null', null],
  ])('ignores a stored order that is %s', (_label, stored) => {
    expect(applyStoredOrder(stored, computed())).toBeNull();
  });

  it('gives nothing when the stored order agrees with the computed one', () => {
    expect(applyStoredOrder({ '-1': ['F', 'pu', 'M'], 0: ['P', 'u', 'Q', 'S'] }, computed())).toBeNull();
  });

  it('re-sorts by the stored order, ids it lacks following in computed order', () => {
    const result = applyStoredOrder({ '-1': ['M', 'pu', 'F'], 0: ['S', 'P'] }, computed());
    expect(result && Object.fromEntries(result)).toEqual({ '-1': ['M', 'pu', 'F'], 0: ['S', 'P', 'u', 'Q'] });
  });

  it('ignores ids of another generation, duplicates after their first place, and counts skipped entries', () => {
    const stored = { 0: ['F', 42, 'Q', null, 'P', 'Q'], '-1': 'not a list' };
    const result = applyStoredOrder(stored, computed());
    expect(result && Object.fromEntries(result)).toEqual({ '-1': ['F', 'pu', 'M'], 0: ['Q', 'P', 'u', 'S'] });
  });

  it('never changes the computed order it was given', () => {
    const order = computed();
    applyStoredOrder({ 0: ['S', 'Q', 'u', 'P'] }, order);
    expect(order.get(0)).toEqual(['P', 'u', 'Q', 'S']);
  });
});

describe('orderToRecord', () => {
  it('keys each generation by its decimal text and copies the lists', () => {
    const order = computed();
    const record = orderToRecord(order);
    expect(record).toEqual({ '-1': ['F', 'pu', 'M'], 0: ['P', 'u', 'Q', 'S'] });
    record['0'].push('X');
    expect(order.get(0)).toHaveLength(4);
  });
});
