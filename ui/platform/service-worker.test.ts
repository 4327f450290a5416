import { describe, expect, it, vi } from 'vitest';
import { unregisterAllWorkers } from './service-worker.ts';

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
