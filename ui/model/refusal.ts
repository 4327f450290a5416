// A refused editing request. Its message is already the interface text that says why, so a screen shows it
// unchanged; any other error is an unexpected failure and goes to the error journal.
import { translate } from '../i18n/index.ts';

export class EditRefusal extends Error {
  override readonly name = 'EditRefusal';
  constructor(readonly key: string, params?: Readonly<Record<string, string | number>>) {
    super(translate(key, params));
  }
}

export function refuse(key: string, params?: Readonly<Record<string, string | number>>): never {
  throw new EditRefusal(key, params);
}

/** Raises the refusal a guard found, if any. */
export function refuseIf(key: string | undefined): void {
  if (key !== undefined) throw new EditRefusal(key);
}

/** The text of a guard's reason key, or none. */
export function reasonText(key: string | undefined): string | undefined {
  return key === undefined ? undefined : translate(key);
}
