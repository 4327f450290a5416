import { describe, expect, it, vi } from 'vitest';
import { requestPersistentStorage, unregisterAllWorkers } from './service-worker.ts';

describe('unregisterAllWorkers', () => {
  it('removes every registration, even when one refuses', async () => {
    const first = { unregister: vi.fn(async () => true) };
    const second = { unregister: vi.fn(async () => Promise.reject(new Error('busy'))) };
    const third = { unregister: vi.fn(async () => true) };
    await unregisterAllWorkers({ getRegistrations: async () => [first, second, third] });
    expect(first.unregister).toHaveBeenCalledOnce();
    expect(second.unregister).toHaveBeenCalledOnce();
    expect(third.unregister).toHaveBeenCalledOnce();
  });

  it('is quiet without service workers or when listing them fails', async () => {
    await expect(unregisterAllWorkers(undefined)).resolves.toBeUndefined();
    await expect(
      unregisterAllWorkers({ getRegistrations: () => Promise.reject(new DOMException('no', 'SecurityError')) }),
    ).resolves.toBeUndefined();
  });
});

describe('requestPersistentStorage', () => {
  it.each([
    ['rejects', () => Promise.reject(new Error('quota'))],
    ['throws', () => {
      throw new Error('quota');
    }],
  ])('journals a request that %s with its tag, without failing the boot', async (_case, persist) => {
    const report = vi.fn();
    await expect(requestPersistentStorage({ persist }, report)).resolves.toBeUndefined();
    expect(report).toHaveBeenCalledWith(expect.objectContaining({ type: 'erreur', message: 'persistance-refusee: quota' }));
  });

  it('stays silent when the browser answers no, or has no such request', async () => {
    const report = vi.fn();
    await requestPersistentStorage({ persist: async () => false }, report);
    await requestPersistentStorage({}, report);
    await requestPersistentStorage(undefined, report);
    expect(report).not.toHaveBeenCalled();
  });
});
