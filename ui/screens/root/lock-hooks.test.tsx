// @vitest-environment happy-dom
import { screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { renderWithServices } from '../test-support/render.tsx';
import { useServices } from './services.ts';
import { LockHooks, useBeforeLock } from './lock-hooks.ts';

function Flusher({ log }: { log: string[] }) {
  const [count, setCount] = useState(0);
  // The latest closure runs: the hook sees the count at lock time, not at mount.
  useBeforeLock(async () => {
    log.push(`flush ${count}`);
  });
  const services = useServices();
  return (
    <button type="button" onClick={() => setCount((n) => n + 1)}>
      {services.host.appVersion} {count}
    </button>
  );
}

describe('lock hooks', () => {
  it('runs the latest hook of each mounted component and forgets unmounted ones', async () => {
    const log: string[] = [];
    const hooks = new LockHooks();
    const { user, unmount } = renderWithServices(<Flusher log={log} />, { lockHooks: hooks });
    await user.click(screen.getByRole('button', { name: '0.0.0-test 0' }));
    await hooks.runAll();
    expect(log).toEqual(['flush 1']);
    unmount();
    await hooks.runAll();
    expect(log).toEqual(['flush 1']);
    expect(hooks.size).toBe(0);
  });

  it('waits for every hook and keeps going past a failing one', async () => {
    const hooks = new LockHooks();
    const order: string[] = [];
    let release!: () => void;
    hooks.add(() => new Promise<void>((resolve) => (release = () => { order.push('slow'); resolve(); })));
    hooks.add(async () => {
      throw new Error('boom');
    });
    const errors: unknown[] = [];
    const done = hooks.runAll((error) => errors.push(error)).then(() => order.push('done'));
    await Promise.resolve();
    expect(order).toEqual([]);
    release();
    await done;
    expect(order).toEqual(['slow', 'done']);
    expect(errors).toHaveLength(1);
  });
});
