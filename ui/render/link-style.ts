// How a link's structure and emotional quality show on the drawing. The signature tells the legend, the link sheet
// and the analysis whether a quality is visible as itself.

import {
  EMOTIONAL_STYLES,
  FILIATION_DASHES,
  STRUCTURAL_DASHES,
  TINTS,
  type EmotionalStyle,
  type TintName,
} from './constants.ts';
import type { LinkDataView } from './types.ts';

/** Structural types drawn by structure alone: the quality gives only colour and width. */
const STRUCTURAL = new Set([
  'mariage',
  'union-libre',
  'fiancailles',
  'separation',
  'divorce',
  'filiation',
  'jumeaux',
  'jumeaux-mono',
]);

const ARROW_DIRECTIONS = new Set(['aToB', 'bToA', 'mutuelle']);

export function isStructural(structuralType: string | undefined): boolean {
  return STRUCTURAL.has(structuralType ?? 'normal');
}

/** The emotional style of a quality; a value not in the table reads as `normale`. */
export function emotionalStyleOf(quality: string | undefined): EmotionalStyle {
  return (quality !== undefined && Object.hasOwn(EMOTIONAL_STYLES, quality) ? EMOTIONAL_STYLES[quality] : undefined) ??
    EMOTIONAL_STYLES.normale;
}

/** True for the qualities of the style table (a known quality). */
export function isKnownQuality(quality: string | undefined): boolean {
  return quality !== undefined && Object.hasOwn(EMOTIONAL_STYLES, quality);
}

export function strandCount(data: LinkDataView): number {
  if (isStructural(data.structuralType)) return 1;
  switch (data.emotionalType) {
    case 'proche':
    case 'proche-conflictuelle':
      return 2;
    case 'fusionnelle':
    case 'fusionnelle-conflictuelle':
      return 3;
    default:
      return 1;
  }
}

export function isCut(data: LinkDataView): boolean {
  return (
    !isStructural(data.structuralType) && (data.emotionalType === 'rompue' || data.emotionalType === 'rompue-reparee')
  );
}

export function isRepaired(data: LinkDataView): boolean {
  return isCut(data) && data.emotionalType === 'rompue-reparee';
}

function ownDash(table: Readonly<Record<string, string>>, key: string | undefined): string | undefined {
  return key !== undefined && Object.hasOwn(table, key) ? table[key] : undefined;
}

/** Dash of a link: filiation kind, then structural type, and the emotional dash only on `normal` and `germain`. */
export function dashFor(data: LinkDataView, emotionalDash: string | undefined): string | undefined {
  const type = data.structuralType ?? 'normal';
  // Own keys only: a kind read from a file must not pick up an inherited member of the table.
  if (type === 'filiation') return ownDash(FILIATION_DASHES, data.filiationKind);
  if (isStructural(type)) return ownDash(STRUCTURAL_DASHES, type);
  return emotionalDash;
}

export interface ResolvedLinkStyle {
  readonly tint: TintName;
  readonly colour: string;
  readonly width: number;
  readonly dash: string | undefined;
  readonly strands: number;
  readonly cut: boolean;
  readonly bridge: boolean;
  readonly zigzag: boolean;
  /** Arrowheads at the source end and at the target end. */
  readonly arrowStart: boolean;
  readonly arrowEnd: boolean;
  /** The direction shown by the arrows, when there are any. */
  readonly direction: string | undefined;
}

export function resolvedStyle(data: LinkDataView): ResolvedLinkStyle {
  const style = emotionalStyleOf(data.emotionalType);
  const arrows = style.fleche === true && data.direction !== undefined && ARROW_DIRECTIONS.has(data.direction);
  return {
    tint: style.teinte,
    colour: TINTS[style.teinte],
    width: style.epaisseur,
    dash: dashFor(data, style.pointille),
    strands: strandCount(data),
    cut: isCut(data),
    bridge: isRepaired(data),
    zigzag: style.zigzag === true && !isStructural(data.structuralType),
    arrowStart: arrows && (data.direction === 'bToA' || data.direction === 'mutuelle'),
    arrowEnd: arrows && (data.direction === 'aToB' || data.direction === 'mutuelle'),
    direction: arrows ? data.direction : undefined,
  };
}

/** The zigzag is drawn alone on a single undashed stroke, over the other strokes otherwise. */
export function zigzagAlone(style: ResolvedLinkStyle): boolean {
  return style.strands === 1 && style.dash === undefined;
}

function signatureFields(data: LinkDataView): string[] {
  const style = resolvedStyle(data);
  const zig = style.zigzag ? (zigzagAlone(style) ? 'zig-seul' : 'zig-sur') : '';
  return [
    style.tint,
    String(style.width),
    style.dash ?? '',
    String(style.strands),
    zig,
    style.cut ? 'coupure' : '',
    style.bridge ? 'passerelle' : '',
    style.direction !== undefined ? `fleche:${style.direction}` : '',
  ];
}

export function styleSignature(data: LinkDataView): string {
  return signatureFields(data).join('/');
}

/** True when the link's structure hides the shape of its quality (the legend then shows no entry for it). */
export function styleMaskedByStructure(data: LinkDataView): boolean {
  const quality = data.emotionalType;
  if (quality === undefined || quality === '' || quality === 'normale') return false;
  const asDirect: LinkDataView = { structuralType: 'normal', emotionalType: quality, direction: data.direction };
  return styleSignature(data) !== styleSignature(asDirect);
}

/** Candidate qualities that would look the same (or differ only by less than 1 in width) on this link. */
export function lookAlikeTypes(data: LinkDataView, candidates: readonly string[]): string[] {
  const current = signatureFields(data);
  const currentWidth = Number(current[1]);
  return candidates.filter((candidate) => {
    if (candidate === (data.emotionalType ?? 'normale')) return false;
    const other = signatureFields({ ...data, emotionalType: candidate });
    if (other.join('/') === current.join('/')) return true;
    const width = Number(other[1]);
    const restEqual = other.every((field, i) => i === 1 || field === current[i]);
    return restEqual && width !== currentWidth && Math.abs(width - currentWidth) < 1;
  });
}
