import { describe, expect, it } from 'vitest';
import { CLOSE_HOOK, flushBeforeClose, installCloseHook } from './close-guard.ts';

describe('close guard', () => {
  it('waits for every registered write, even when one fails, and forgets removed ones', async () => {
    const target: Record<string, unknown> = {};
    installCloseHook(target);
    const written: string[] = [];
    const removeA = flushBeforeClose(async () => {
      await new Promise((resolve) => setTimeout(resolve, 5));
      written.push('a');
    });
    const removeB = flushBeforeClose(() => Promise.reject(new Error('disque plein')));
    const removeC = flushBeforeClose(async () => void written.push('c'));
    removeC();

    await (target[CLOSE_HOOK] as () => Promise<void>)();
    expect(written).toEqual(['a']);

    removeA();
    removeB();
  });

  it('cannot be replaced by another script once installed', () => {
    const target: Record<string, unknown> = {};
    installCloseHook(target);
    const hook = target[CLOSE_HOOK];
    expect(() => {
      'use strict';
      target[CLOSE_HOOK] = () => Promise.resolve();
    }).toThrow(TypeError);
    installCloseHook(target);
    expect(target[CLOSE_HOOK]).toBe(hook);
  });
});
