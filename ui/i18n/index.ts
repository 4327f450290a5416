// Minimal text lookup; the complete localisation module replaces this file.
import fr from './fr.json';
import en from './en.json';

type Dictionary = Record<string, string>;
const dictionaries: Record<string, Dictionary> = { fr, en };
let locale = 'fr';

export function currentLocale(): string {
  return locale;
}

export function translate(key: string, params?: Record<string, string | number>): string {
  const dict = dictionaries[locale] ?? dictionaries.fr;
  let text: string | undefined;
  if (params && typeof params.n === 'number') {
    const category = new Intl.PluralRules(locale === 'pseudo' ? 'fr' : locale).select(params.n);
    text = dict[`${key}_${category}`];
  }
  text ??= dict[key];
  if (text === undefined) return key;
  if (!params) return text;
  return text.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}
