// Text lookup for every screen and document: flat dictionaries by dotted key, named placeholders in braces,
// `_one`/`_other` plural variants chosen by the platform's plural rules, and the current locale as the one piece of
// process-wide state. Importing this module touches neither storage nor the document; the boot calls
// `startLocale` once.
import fr from './fr.json';
import en from './en.json';
import { pseudoDictionary } from './pseudo.ts';
import { chooseStartupLocale, LOCALE_STORAGE_KEY } from './locale-choice.ts';

export { pseudoLocalise } from './pseudo.ts';
export { inlineMarkup, type MarkupRun } from './markup.ts';
export { LOCALE_STORAGE_KEY } from './locale-choice.ts';

export type LocaleCode = 'fr' | 'en' | 'pseudo';
export type TextParams = Readonly<Record<string, string | number>>;
type Dictionary = Readonly<Record<string, string>>;

export const offeredLocales: readonly { readonly cle: LocaleCode; readonly nom: string }[] = [
  { cle: 'fr', nom: 'Français' },
  { cle: 'en', nom: 'English' },
];

const dictionaries: Readonly<Record<LocaleCode, Dictionary>> = {
  fr,
  en,
  pseudo: pseudoDictionary(fr),
};

const dictionaryCodes = Object.keys(dictionaries);
let locale: LocaleCode = 'fr';
const listeners = new Set<() => void>();

function isLocaleCode(code: string): code is LocaleCode {
  return Object.prototype.hasOwnProperty.call(dictionaries, code);
}

export function currentLocale(): LocaleCode {
  return locale;
}

/** The locale given to plural rules, collation and date formatting: the pseudo-locale behaves as French. */
export function intlLocale(): string {
  return locale === 'pseudo' ? 'fr' : locale;
}

const pluralRules = new Map<string, Intl.PluralRules>();
function pluralCategory(n: number): Intl.LDMLPluralRule {
  const tag = intlLocale();
  let rules = pluralRules.get(tag);
  if (!rules) {
    rules = new Intl.PluralRules(tag);
    pluralRules.set(tag, rules);
  }
  return rules.select(n);
}

// A placeholder name is one or more letters, digits or underscores.
const PLACEHOLDER = /\{([\p{L}\p{N}_]+)\}/gu;

export function translate(key: string, params?: TextParams): string {
  const dictionary = dictionaries[locale] ?? dictionaries.fr;
  let text: string | undefined;
  if (params && typeof params.n === 'number') {
    // Dictionaries carry only `_one` and `_other`; a rarer category (French puts a million in `many`) reads `_other`
    // rather than showing the bare key.
    text = own(dictionary, `${key}_${pluralCategory(params.n)}`) ?? own(dictionary, `${key}_other`);
  }
  text ??= own(dictionary, key);
  if (text === undefined) return key;
  if (!params) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

function own(dictionary: Dictionary, key: string): string | undefined {
  return Object.prototype.hasOwnProperty.call(dictionary, key) ? dictionary[key] : undefined;
}

/** The distinct non-empty texts of `key` in the real languages, French first, so typed words of either are understood. */
export function allLocaleValues(key: string): string[] {
  const values: string[] = [];
  for (const code of ['fr', 'en'] as const) {
    const text = own(dictionaries[code], key);
    if (text && !values.includes(text)) values.push(text);
  }
  return values;
}

const collators = new Map<string, Intl.Collator>();
export function compareText(a: unknown, b: unknown, options?: Intl.CollatorOptions): number {
  const tag = intlLocale();
  const cacheKey = options ? `${tag} ${JSON.stringify(options)}` : tag;
  let collator = collators.get(cacheKey);
  if (!collator) {
    collator = new Intl.Collator(tag, options);
    collators.set(cacheKey, collator);
  }
  return collator.compare(String(a), String(b));
}

export function subscribeLocale(listener: () => void): () => void {
  // Wrapped so that subscribing the same function twice gives two independent subscriptions.
  const entry = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

export function setLocale(code: string): void {
  if (!isLocaleCode(code) || code === locale) return;
  locale = code;
  try {
    globalThis.localStorage?.setItem(LOCALE_STORAGE_KEY, code);
  } catch {
    // A refused storage only loses the preference for the next start.
  }
  markDocumentLanguage(code);
  for (const listener of [...listeners]) listener();
}

/** The start-up choice for a given stored preference and platform language. */
export function startupLocale(stored: string | null | undefined, platformLanguage: string | null | undefined): LocaleCode {
  return chooseStartupLocale(
    stored,
    platformLanguage,
    dictionaryCodes,
    offeredLocales.map((offered) => offered.cle),
  ) as LocaleCode;
}

/** Called once by the boot: reads the stored preference and the platform language, then marks the document. */
export function startLocale(): LocaleCode {
  let stored: string | null = null;
  try {
    stored = globalThis.localStorage?.getItem(LOCALE_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  const platformLanguage = typeof navigator === 'undefined' ? undefined : navigator.language;
  locale = startupLocale(stored, platformLanguage);
  markDocumentLanguage(locale);
  return locale;
}

function markDocumentLanguage(code: string): void {
  if (typeof document !== 'undefined') document.documentElement.lang = code;
}
