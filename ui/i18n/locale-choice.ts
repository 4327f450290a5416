// Which language the interface starts in: a stored preference naming a dictionary wins, then the platform's
// language when it is one we offer, then French.

export const LOCALE_STORAGE_KEY = 'vididezida-langue';

export function chooseStartupLocale(
  stored: string | null | undefined,
  platformLanguage: string | null | undefined,
  dictionaryCodes: readonly string[],
  offeredCodes: readonly string[],
): string {
  if (stored && dictionaryCodes.includes(stored)) return stored;
  const prefix = (platformLanguage ?? '').slice(0, 2).toLowerCase();
  if (offeredCodes.includes(prefix)) return prefix;
  return 'fr';
}
