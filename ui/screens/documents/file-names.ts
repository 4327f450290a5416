// Names of the files a genogram leaves the application as: the PNG image and the events recap. The image is named
// after the index patient, as typed, so a name holding a slash, a colon or a control character must not turn into a
// path, a stream name or a file the desktop cannot create.
import { eventExportFileName } from '../../analysis/index.ts';

/** Upper bound of the subject, in characters: with the prefix and the date it stays far below 255 bytes. */
export const SUBJECT_MAX_CHARACTERS = 80;

// Path separators and the characters Windows and removable media refuse in file names.
const RESERVED = /[/\\<>:"|?*]/gu;
// Control characters, and format characters such as the right-to-left override that can disguise an extension.
const INVISIBLE = /[\p{Cc}\p{Cf}\u2028\u2029]/gu;

/**
 * A piece of a file name made safe: reserved characters become hyphens, invisible ones are dropped, white space
 * runs become one space, and the ends are trimmed. Letters, accents and digits stay as typed.
 */
export function safeFileNamePart(text: string): string {
  return text.replace(INVISIBLE, '').replace(RESERVED, '-').replace(/\s+/gu, ' ').trim();
}

function clip(text: string, limit: number): string {
  const characters = Array.from(text);
  return characters.length <= limit ? text : characters.slice(0, limit).join('').trim();
}

export interface ImageSubjectInput {
  readonly anonymise: boolean;
  readonly firstName?: string | null;
  readonly lastName?: string | null;
}

/**
 * The subject of the image's name: "anonyme" under anonymisation; otherwise first name, "-", last name, with one
 * hyphen removed at either end (a name given alone leaves none), and "sans-nom" when nothing is left.
 */
export function imageSubject({ anonymise, firstName, lastName }: ImageSubjectInput): string {
  if (anonymise) return 'anonyme';
  let subject = `${safeFileNamePart(firstName ?? '')}-${safeFileNamePart(lastName ?? '')}`;
  if (subject.startsWith('-')) subject = subject.slice(1);
  if (subject.endsWith('-')) subject = subject.slice(0, -1);
  subject = clip(subject.trim(), SUBJECT_MAX_CHARACTERS);
  // A name made only of refused characters ("///") leaves hyphens alone: it names nothing.
  return /[^\s-]/u.test(subject) ? subject : 'sans-nom';
}

/** The calendar day of an instant in universal time, year-month-day. */
export function utcDay(time: number | Date): string {
  const date = typeof time === 'number' ? new Date(time) : time;
  return Number.isNaN(date.getTime()) ? '' : date.toISOString().slice(0, 10);
}

/** `vididezida-<subject>-<YYYY-MM-DD>.png`. */
export function imageFileName(input: ImageSubjectInput, time: number | Date): string {
  return `vididezida-${imageSubject(input)}-${utcDay(time)}.png`;
}

/** `evenements-<YYYY-MM-DD>.json`: the recap's name holds only the day, never a name typed by the user. */
export function recapFileName(time: number | Date): string {
  return eventExportFileName(utcDay(time));
}
