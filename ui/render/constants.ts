// Every number and colour of the genogram notation, in one place. Both drawings (the canvas and the SVG document)
// and the layout's crossing count take their geometry from here.

// ---------------------------------------------------------------------------------------------------------------
// Colours with meaning

export const INK = '#1f2937';
export const PAPER = '#ffffff';
export const GREEN = '#059669';
export const GREY = '#6b7280';
export const RED = '#dc2626';
export const ABUSE_RED = '#b91c1c';
export const TEAL = '#0f766e';
/** Text colour of the page, used for names on the canvas. */
export const PAGE_TEXT = '#33414f';
export const SOFT_INK = '#64748b';
export const ACCENT = '#5b8db8';
export const ACCENT_DEEP = '#446e96';
export const WHITE = '#ffffff';

// ---------------------------------------------------------------------------------------------------------------
// Person symbol

export const SYMBOL = {
  box: 60,
  centre: 30,
  shapeInset: 5,
  halfSize: 25,
  patientRingInset: 2,
  assignedSexInset: 17,
  /** Height below the box top at which partner lines meet a person. */
  unionLevel: 46,
  /** Union level minus the centre height. */
  lineOffset: 16,
  unionNode: 24,
  unionNodeHalf: 12,
  stroke: 2.5,
  /** Anchor abscissas are rounded to this many decimals. */
  decimals: 2,
} as const;

export const LIFE_SYMBOL_DRAWING = {
  pregnancyTriangle: '30,12 48,46 12,46',
  miscarriageRadius: 7,
  abortionStroke: 3,
  abortionLines: [
    [20, 20, 40, 40],
    [40, 20, 20, 40],
  ],
  /** The stillbirth is a small deceased person: scaled 0.62 about the centre (translate 11.4 then scale). */
  stillbirthTranslate: 11.4,
  stillbirthScale: 0.62,
} as const;

/** Inset of the deceased cross: corner to corner of a square, inside the outline for the other shapes. */
export const DECEASED_CROSS_INSET = { homme: 5, other: 9 } as const;

export interface ClinicalMarkerStyle {
  readonly key: 'addiction' | 'illnessPhysical' | 'illnessMental' | 'recovery';
  readonly region: { readonly x: number; readonly y: number; readonly width: number; readonly height: number } | null;
  readonly triangle: string | null;
  readonly colour: string;
  readonly opacity: number;
}

/** Clinical markers in canonical (drawing) order. */
export const CLINICAL_MARKERS: readonly ClinicalMarkerStyle[] = [
  { key: 'addiction', region: { x: 0, y: 30, width: 60, height: 30 }, triangle: null, colour: '#b45309', opacity: 0.5 },
  { key: 'illnessPhysical', region: { x: 30, y: 0, width: 30, height: 60 }, triangle: null, colour: '#dc2626', opacity: 0.5 },
  { key: 'illnessMental', region: { x: 0, y: 0, width: 30, height: 60 }, triangle: null, colour: '#6d28d9', opacity: 0.5 },
  { key: 'recovery', region: null, triangle: '30,38 21,51 39,51', colour: '#047857', opacity: 0.92 },
];

export const CLIP_ID_PREFIX = 'clin-';

/** Event categories in canonical order with their badge colours. */
export const EVENT_CATEGORY_COLOURS: readonly { readonly cle: string; readonly couleur: string }[] = [
  { cle: 'deuil', couleur: '#182737' },
  { cle: 'sante', couleur: '#dc2626' },
  { cle: 'psy', couleur: '#6d28d9' },
  { cle: 'migration', couleur: '#0369a1' },
  { cle: 'travail', couleur: '#b45309' },
  { cle: 'scolarite', couleur: '#0891b2' },
  { cle: 'justice', couleur: '#4b5563' },
  { cle: 'violence', couleur: '#991b1b' },
  { cle: 'autre', couleur: '#64748b' },
];

/** Badge metrics under their real names. */
export const BADGE = { taille: 13, ecart: 3, rayon: 3.5, police: 9 } as const;

/** Texts of the person group of the SVG document, in coordinates local to the symbol box. */
export const PERSON_TEXT = {
  dateSize: 10,
  dateWeight: 600,
  dateFill: GREY,
  dateBaseline: -4,
  /** Baseline of a stacked birth label, 12 above the death label. */
  dateBaselineStacked: -16,
  ageX: 30,
  ageY: 34,
  ageSize: 12,
  ageHalo: 3,
  /** Names and years keep a white outline of this width, so a line passing under them never hides a letter. */
  labelHalo: 3,
  nameX: 30,
  nameY: 74,
  nameSize: 11,
  nameWeight: 600,
  absentNameWeight: 400,
  absentNameFill: GREY,
  /** A longer name is squeezed to this length (twice 30 + 24). */
  nameMaxWidth: 108,
  badgeY: 81,
  badgePitch: 16,
  badgeLetterDx: 6.5,
  badgeLetterY: 90.5,
} as const;

/** The person card of the canvas (HTML layout around the same symbol). */
export const PERSON_CARD = {
  dateLabelTop: 14,
  dateLabelTopStacked: 26,
  nameGap: 4,
  nameWidth: 60,
  nameLineHeight: 1.2,
  /** A name longer than this with first and last names is set on two lines on the card. */
  nameTwoLinesAbove: 16,
  badgesGap: 4,
  dotsGap: 3,
  dotSize: 8,
  padlockSize: 13,
  padlockOffset: 6,
  padlockStroke: 2.2,
  selectedShadow: 4,
  dimmedOpacity: 0.18,
} as const;

// ---------------------------------------------------------------------------------------------------------------
// Links

export const LINK = {
  elbow: 12,
  consanguinityGap: 2.5,
  strandSpacing: 4,
  cutGap: 5,
  cutBarLength: 9,
  cutBarWidth: 2,
  bridgeWidth: 9,
  bridgeControl: 18,
  zigzagAmplitude: 7,
  zigzagStepsCanvas: 10,
  zigzagStepsDocument: 12,
  twinApex: 34,
  monozygoticBar: 0.55,
  slashHalfX: 4,
  slashHalfY: 8,
  divorceSlashShift: 5.5,
  slashWidth: 2,
  staggerStep: 16,
  siblingStaggerCap: 41,
  childrenBarLevels: 3,
  duplicateSpacing: 9,
  markClearance: 9.5,
  markVerticalCost: 1.5,
  /** Obstacles for the couple mark are person boxes shrunk by this much. */
  markObstacleShrink: 5,
  labelLiftCouple: 10,
  labelLiftOther: 8,
  labelLine: 12,
  labelSize: 11,
  labelWeight: 600,
  labelHalo: 3,
  incestDrop: 15,
  incestSize: 10.5,
  twinStroke: 2,
  dimmedOpacity: 0.15,
  /** Band height of the layout: generation g lies at y = 230 g. */
  bandHeight: 230,
} as const;

/** Labels laid over the canvas as text boxes (four white shadows of 3 as a halo). */
export const CANVAS_LABEL = { oneLineRaise: 2, bottomDrop: 4, halo: 3 } as const;

export const TINTS = {
  encre: INK,
  vert: GREEN,
  gris: GREY,
  rouge: RED,
  abus: ABUSE_RED,
} as const;
export type TintName = keyof typeof TINTS;

export interface EmotionalStyle {
  readonly teinte: TintName;
  readonly epaisseur: number;
  readonly pointille?: string;
  readonly zigzag?: boolean;
  readonly fleche?: boolean;
}

/** Emotional styles under their real member names; a quality not listed reads as `normale`. */
export const EMOTIONAL_STYLES: Readonly<Record<string, EmotionalStyle>> = {
  normale: { teinte: 'encre', epaisseur: 2 },
  proche: { teinte: 'vert', epaisseur: 2 },
  fusionnelle: { teinte: 'vert', epaisseur: 2 },
  'rompue-reparee': { teinte: 'vert', epaisseur: 2 },
  distante: { teinte: 'gris', epaisseur: 1.5, pointille: '3,4' },
  rompue: { teinte: 'gris', epaisseur: 2 },
  conflictuelle: { teinte: 'rouge', epaisseur: 2, zigzag: true },
  'proche-conflictuelle': { teinte: 'rouge', epaisseur: 2, zigzag: true },
  'fusionnelle-conflictuelle': { teinte: 'rouge', epaisseur: 2, zigzag: true },
  'distante-conflictuelle': { teinte: 'rouge', epaisseur: 2, pointille: '3,4', zigzag: true },
  'violence-physique': { teinte: 'abus', epaisseur: 2.5, zigzag: true, fleche: true },
  'violence-psychologique': { teinte: 'abus', epaisseur: 2.5, pointille: '10,4', fleche: true },
  'violence-sexuelle': { teinte: 'abus', epaisseur: 3, pointille: '10,4,2,4', fleche: true },
  negligence: { teinte: 'abus', epaisseur: 2, pointille: '1,6', fleche: true },
};

export const STRUCTURAL_DASHES: Readonly<Record<string, string>> = {
  'union-libre': '5,4',
  fiancailles: '2,3',
};

export const FILIATION_DASHES: Readonly<Record<string, string>> = {
  adoption: '7,4',
  placement: '2,4',
};

export const ARROW = {
  /** Triangle in a 10 by 10 box, tip at (9, 5), drawn 5 by 5 line widths. */
  points: '0,0 10,5 0,10',
  refX: 9,
  refY: 5,
  size: 5,
  sharedId: 'abuse-arrow',
  canvasIdPrefix: 'abuse-arrow-',
} as const;

// ---------------------------------------------------------------------------------------------------------------
// SVG document and legend

export const DOCUMENT = {
  margin: 24,
  personTop: 16,
  personHeight: 80,
  personHeightWithBadges: 98,
  legendColumn: 250,
  legendRow: 30,
  legendHead: 26,
  legendGap: 20,
  /** The legend starts this far below the drawing's area. */
  legendOffset: 8,
  noticeLine: 14,
  noticeExtra: 4,
  noticeSize: 11,
  noticeFactor: 1.25,
  noticeBottom: 6,
  fontFamily: 'ui-sans-serif, system-ui, sans-serif',
} as const;

export const HOUSEHOLD_FRAME = {
  radius: 18,
  stroke: 2,
  dash: '6,5',
  labelBoxDx: 10,
  labelBoxDy: -8,
  labelBoxFactor: 1.15,
  labelBoxPadding: 8,
  labelBoxHeight: 17,
  labelDx: 14,
  labelDy: 4,
  labelSize: 12,
} as const;

export const LEGEND = {
  titleSize: 11,
  titleFill: SOFT_INK,
  titleLetterSpacing: 1.2,
  titleY: 10,
  sampleHeight: 26,
  sampleWidth: 30,
  labelGap: 8,
  labelY: 17,
  labelSize: 12,
  labelFill: '#182737',
  sampleStroke: 2.2,
  abuseArrowSize: 4.5,
} as const;
