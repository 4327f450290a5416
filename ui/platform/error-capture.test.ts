// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { clearJournal, readJournal } from '../core/error-journal.ts';
import { installErrorCapture } from './error-capture.ts';

beforeEach(() => clearJournal());

describe('installErrorCapture', () => {
  it('journals uncaught errors and unhandled rejections, once however often it is installed', () => {
    const target = new EventTarget();
    installErrorCapture(target);
    installErrorCapture(target);

    const failure = new TypeError('x is undefined');
    const error = new Event('error') as Event & { error?: unknown; message?: string };
    Object.assign(error, { error: failure, message: 'Uncaught TypeError: x is undefined' });
    target.dispatchEvent(error);

    const rejection = new Event('unhandledrejection') as Event & { reason?: unknown };
    rejection.reason = 'refus';
    target.dispatchEvent(rejection);

    const journal = readJournal();
    expect(journal).toHaveLength(2);
    expect(journal[0]).toMatchObject({ type: 'erreur', message: 'x is undefined', fois: 1 });
    expect(journal[0].pile).toContain('x is undefined');
    expect(journal[1]).toMatchObject({ type: 'promesse', message: 'refus', pile: '' });
  });

  it('falls back to the event message when no error value came with it', () => {
    const target = new EventTarget();
    installErrorCapture(target);
    const error = new Event('error') as Event & { message?: string };
    error.message = 'Script error.';
    target.dispatchEvent(error);
    expect(readJournal()).toEqual([expect.objectContaining({ type: 'erreur', message: 'Script error.' })]);
  });
});
