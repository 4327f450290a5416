// Draws the calling component again whenever the interface language changes, so every text it looks up follows.
import { useSyncExternalStore } from 'react';
import { currentLocale, subscribeLocale, type LocaleCode } from '../../i18n/index.ts';

export function useLocaleRender(): LocaleCode {
  return useSyncExternalStore(subscribeLocale, currentLocale, currentLocale);
}
