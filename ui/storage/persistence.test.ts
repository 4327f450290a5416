import { describe, expect, it, vi } from 'vitest';
import { requestPersistentStorage } from './persistence.ts';

describe('persistent storage request', () => {
  it('journals a refusal that raises, with its tag', async () => {
    const report = vi.fn();
    await requestPersistentStorage({ persist: () => Promise.reject(new Error('quota')) }, report);
    expect(report).toHaveBeenCalledWith(expect.objectContaining({ message: 'persistance-refusee: quota' }));
  });

  it('stays silent when the browser answers no, or has no such request', async () => {
    const report = vi.fn();
    await requestPersistentStorage({ persist: async () => false }, report);
    await requestPersistentStorage({}, report);
    await requestPersistentStorage(undefined, report);
    expect(report).not.toHaveBeenCalled();
  });
});
