import { describe, expect, it } from 'vitest';
import { recordTermsAcceptance, termsPending, TERMS_STORAGE_KEY, type TermsStorage } from './terms.ts';

function storageWith(value: string | null): TermsStorage & { written: string | null } {
  return {
    written: value,
    getItem(key) {
      return key === TERMS_STORAGE_KEY ? this.written : null;
    },
    setItem(_key, text) {
      this.written = text;
    },
  };
}

describe('terms check', () => {
  it.each([
    { stored: null, pending: true, why: 'nothing stored' },
    { stored: '', pending: true, why: 'empty text' },
    { stored: '{"version":1,"le":"2025-01-01T00:00:00.000Z"}', pending: true, why: 'version 1' },
    { stored: '{"version":2,"le":"2026-09-01T00:00:00.000Z"}', pending: false, why: 'version 2' },
    { stored: '{"version":3}', pending: false, why: 'a later version' },
    { stored: '{"version":"2"}', pending: false, why: 'the text "2" reads as 2' },
    { stored: '{"version":2.5}', pending: true, why: 'version 2.5 is not an integer' },
    { stored: '{"version":0}', pending: true, why: 'version 0' },
    { stored: '{"version":"deux"}', pending: true, why: 'a text that is no number' },
    { stored: '{version: 2}', pending: true, why: 'bad JSON' },
    { stored: '2', pending: true, why: 'not an object' },
    { stored: '[2]', pending: true, why: 'an array' },
    { stored: 'null', pending: true, why: 'JSON null' },
  ])('$why → pending $pending', ({ stored, pending }) => {
    expect(termsPending(storageWith(stored))).toBe(pending);
  });

  it('asks when local storage cannot be read at all', () => {
    const refusing: TermsStorage = {
      getItem() {
        throw new Error('SecurityError');
      },
      setItem() {
        throw new Error('SecurityError');
      },
    };
    expect(termsPending(refusing)).toBe(true);
    expect(termsPending(undefined)).toBe(true);
    // A write that fails is ignored: the caller lets the user in until the program closes.
    expect(() => recordTermsAcceptance(new Date(), refusing)).not.toThrow();
  });

  it('records version 2 with the time of acceptance, which then counts as accepted', () => {
    const storage = storageWith(null);
    recordTermsAcceptance(new Date(Date.UTC(2026, 8, 1, 8, 30)), storage);
    expect(JSON.parse(storage.written!)).toEqual({ version: 2, le: '2026-09-01T08:30:00.000Z' });
    expect(termsPending(storage)).toBe(false);
  });
});
