// What the help dialog and the guide read: numbered help items counted by the dictionary, and the guide's two
// chapters of six sections, which also key the guided tours. The prose lives in the dictionaries; this module only
// fixes the structure.
import { translate } from '../../i18n/index.ts';

/** The guide's chapters and their sections, in reading order. */
export const GUIDE_CHAPTERS = [
  { id: 'base', sections: ['dossier', 'proches', 'fiche', 'liens', 'rendre', 'restaurer'] },
  { id: 'avance', sections: ['anonymiser', 'evenements', 'calques', 'analyse', 'clavier', 'proteger'] },
] as const;

type Chapter = (typeof GUIDE_CHAPTERS)[number];
export type GuideChapterId = Chapter['id'];
export type GuideSectionId = { [C in Chapter as C['id']]: `${C['id']}.${C['sections'][number]}` }[GuideChapterId];

/** The twelve section ids (`<chapter>.<section>`), one sequence chapter after chapter. */
export const GUIDE_SECTION_IDS: readonly GuideSectionId[] = GUIDE_CHAPTERS.flatMap((chapter) =>
  chapter.sections.map((section) => `${chapter.id}.${section}` as GuideSectionId),
);

export function isGuideSectionId(id: string): id is GuideSectionId {
  return (GUIDE_SECTION_IDS as readonly string[]).includes(id);
}

/**
 * The texts of `<prefix>.1`, `<prefix>.2`… up to the first number without a text (the lookup answers a missing key
 * with the key itself), so the dictionary alone sets how many items a list has.
 */
export function numberedItems(prefix: string, lookup: (key: string) => string = translate): string[] {
  const items: string[] = [];
  for (let n = 1; ; n++) {
    const key = `${prefix}.${n}`;
    const text = lookup(key);
    if (text === key) return items;
    items.push(text);
  }
}

export interface GuideSection {
  readonly id: GuideSectionId;
  readonly chapter: GuideChapterId;
  readonly title: string;
  readonly text: string;
  readonly tip: string;
}

export interface GuideChapter {
  readonly id: GuideChapterId;
  readonly title: string;
  readonly description: string;
  readonly sections: readonly GuideSection[];
}

/** The chapters with their texts in the current language. */
export function guideSections(): GuideChapter[] {
  return GUIDE_CHAPTERS.map((chapter) => ({
    id: chapter.id,
    title: translate(`guide.${chapter.id}.titre`),
    description: translate(`guide.${chapter.id}.description`),
    sections: chapter.sections.map((section) => {
      const id = `${chapter.id}.${section}` as GuideSectionId;
      return {
        id,
        chapter: chapter.id,
        title: translate(`guide.${id}.titre`),
        text: translate(`guide.${id}.texte`),
        tip: translate(`guide.${id}.astuce`),
      };
    }),
  }));
}

export interface SectionPosition {
  /** 1-based; 0 for an unknown id. */
  readonly position: number;
  readonly total: number;
  readonly precedente: GuideSectionId | null;
  readonly suivante: GuideSectionId | null;
}

/** Where a section stands in the sequence of twelve, with its neighbours. */
export function sectionPosition(sectionId: string): SectionPosition {
  const total = GUIDE_SECTION_IDS.length;
  const index = (GUIDE_SECTION_IDS as readonly string[]).indexOf(sectionId);
  if (index < 0) return { position: 0, total, precedente: null, suivante: null };
  return {
    position: index + 1,
    total,
    precedente: GUIDE_SECTION_IDS[index - 1] ?? null,
    suivante: GUIDE_SECTION_IDS[index + 1] ?? null,
  };
}

/** The chapter a section belongs to. */
export function chapterOf(sectionId: GuideSectionId): GuideChapterId {
  return sectionId.slice(0, sectionId.indexOf('.')) as GuideChapterId;
}
