import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index.ts';
import { person } from './drawing-fixtures.ts';
import { personSvgGroup, personSymbol, personTexts } from './person-drawing.ts';
import { badgeRowWidth, clinicalMarkersOf, eventSummary, eventTooltip } from './person-notation.ts';
import type { GroupPrimitive, Primitive, TextPrimitive } from './primitives.ts';
import { estimatedTextWidth } from './text-width.ts';

const kinds = (primitives: readonly Primitive[]) => primitives.map((p) => p.kind);

describe('symbol composition', () => {
  it('draws a diamond for an undetermined gender', () => {
    const [shape] = personSymbol('n', person('n', 0, 0, { gender: '' }));
    expect(shape).toMatchObject({ kind: 'polygon', fill: '#ffffff', stroke: '#1f2937', strokeWidth: 2.5 });
  });

  it('orders patient ring, shape, clipped markers, assigned-sex outline and cross', () => {
    const node = person('n', 0, 0, { gender: 'homme', clinical: ['recovery', 'addiction'], genderHistory: 'assignee-femme', isDeceased: true }, { isPatient: true });
    const symbol = personSymbol('n', node);
    expect(kinds(symbol)).toEqual(['rect', 'rect', 'clip', 'group', 'circle', 'line', 'line']);
    expect(symbol[0]).toMatchObject({ x: 2, width: 56, fill: 'none' });
    expect(symbol[2]).toMatchObject({ id: 'clin-n', children: [{ kind: 'rect', x: 5, width: 50 }] });
    const markers = (symbol[3] as GroupPrimitive).children;
    expect((symbol[3] as GroupPrimitive).clipPath).toBe('clin-n');
    // Addiction half first, the recovery triangle over it.
    expect(markers).toEqual([
      { kind: 'rect', x: 0, y: 30, width: 60, height: 30, fill: '#b45309', opacity: 0.5 },
      { kind: 'polygon', points: [{ x: 30, y: 38 }, { x: 21, y: 51 }, { x: 39, y: 51 }], fill: '#047857', opacity: 0.92 },
    ]);
    expect(symbol[4]).toMatchObject({ kind: 'circle', r: 13, fill: 'none' });
    // Corner to corner of the square.
    expect(symbol[5]).toMatchObject({ x1: 5, y1: 5, x2: 55, y2: 55 });
  });

  it.each([
    ['femme', 9],
    ['non-binaire', 9],
    ['', 9],
    ['homme', 5],
  ])('puts the cross of a deceased %s at inset %d', (gender, t) => {
    const symbol = personSymbol('n', person('n', 0, 0, { gender, isDeceased: true }));
    expect(symbol.at(-1)).toMatchObject({ kind: 'line', x1: 60 - t, y1: t, x2: t, y2: 60 - t });
  });

  it.each([
    ['grossesse', ['polygon']],
    ['fausse-couche', ['circle']],
    ['ivg', ['line', 'line']],
    ['mort-ne', ['group']],
  ])('replaces everything with the life symbol %s', (lifeSymbol, expected) => {
    const node = person('n', 0, 0, { lifeSymbol, gender: 'femme', isDeceased: true, clinical: ['addiction'], genderHistory: 'assigne-homme' }, { isPatient: true });
    expect(kinds(personSymbol('n', node))).toEqual(expected);
  });

  it('draws a stillborn girl as a small crossed circle scaled 0.62 about the centre', () => {
    const [group] = personSymbol('n', person('n', 0, 0, { lifeSymbol: 'mort-ne', gender: 'femme' })) as GroupPrimitive[];
    expect(group).toMatchObject({ translate: { x: 11.4, y: 11.4 }, scale: 0.62 });
    expect(kinds(group.children)).toEqual(['circle', 'line', 'line']);
    expect(group.children[1]).toMatchObject({ x1: 9, y1: 9, x2: 51, y2: 51 });
    // The centre stays put: 11.4 + 0.62 × 30 = 30.
    expect(11.4 + 0.62 * 30).toBeCloseTo(30);
  });
});

describe('texts around the symbol', () => {
  const texts = (group: GroupPrimitive) => group.children.filter((c): c is TextPrimitive => c.kind === 'text');

  it('stacks the birth label 12 higher when a date is qualified', () => {
    const group = personSvgGroup(person('n', 0, 0, { birthDate: '1900', deathDate: 'vers 1950', isDeceased: true, gender: 'homme' }));
    const [birth, death] = texts(group);
    expect([birth.lines[0], birth.x, birth.y, birth.anchor]).toEqual(['1900', 0, -16, 'start']);
    expect([death.lines[0], death.x, death.y, death.anchor]).toEqual([translate('notation.date.vers', { annee: 1950 }), 60, -4, 'end']);
  });

  it('outlines the years, the age and the name in white, so a line drawn under them never hides a letter', () => {
    const group = personSvgGroup(person('n', 0, 0, { firstName: 'Ana', birthDate: '1900', deathDate: '1950', isDeceased: true, manualAge: '50' }));
    expect(texts(group).map((t) => [t.lines[0], t.halo])).toEqual([
      ['1900', 3],
      ['1950', 3],
      ['50', 3],
      ['Ana', 3],
    ]);
  });

  it('shows no death label for a person who is not drawn deceased', () => {
    const group = personSvgGroup(person('n', 0, 0, { birthDate: '1900', deathDate: '1950', lifeSymbol: 'grossesse', isDeceased: true }));
    expect(texts(group).map((t) => t.y)).not.toContain(-16);
    expect(personTexts(person('n', 0, 0, { deathDate: '1950', lifeSymbol: 'grossesse', isDeceased: true })).deces).toBe('');
  });

  it('writes no name and no age for a miscarriage, "Sans nom" in italics for a born person', () => {
    const miscarriage = personTexts(person('n', 0, 0, { lifeSymbol: 'fausse-couche', manualAge: '3' }));
    expect([miscarriage.name, miscarriage.age]).toEqual(['', null]);
    const group = personSvgGroup(person('n', 0, 0, { manualAge: '7' }));
    const [age, name] = texts(group);
    expect(age).toMatchObject({ lines: ['7'], x: 30, y: 34, size: 12, halo: 3, weight: 'bold' });
    expect(name).toMatchObject({ lines: [translate('notation.sansNom')], italic: true, weight: 400, fill: '#6b7280', x: 30, y: 74 });
  });

  it('squeezes a long name to 108 in the document and sets it on two lines on the card', () => {
    const node = person('n', 0, 0, { firstName: 'Marie-Claire', lastName: 'Dupontel' });
    const name = texts(personSvgGroup(node)).at(-1)!;
    expect(estimatedTextWidth('Marie-Claire Dupontel')).toBeGreaterThan(108);
    expect(name).toMatchObject({ lines: ['Marie-Claire Dupontel'], textLength: 108, weight: 600 });
    expect(personTexts(node).cardNameLines).toEqual(['Marie-Claire', 'Dupontel']);
    const short = person('n', 0, 0, { firstName: 'Ana', lastName: 'Roy' });
    expect(texts(personSvgGroup(short)).at(-1)!.textLength).toBeUndefined();
    expect(personTexts(person('n', 0, 0, { firstName: 'Marie-Claire-Anne-Sophie' })).cardNameLines).toEqual(['Marie-Claire-Anne-Sophie']);
  });

  it('lays out badges from the centre with a pitch of 16 only when events are shown', () => {
    const node = person('n', 10, 20, {}, { timeline: [{ type: 'psy', date: '2001' }, { type: 'deuil', date: '1999' }] });
    expect(personSvgGroup(node).children.filter((c) => c.kind === 'rect')).toHaveLength(0);
    const group = personSvgGroup(node, { evenements: true });
    expect(group.translate).toEqual({ x: 10, y: 20 });
    const rects = group.children.filter((c) => c.kind === 'rect');
    // Two badges: row width 29, first at 30 − 14.5.
    expect(rects).toEqual([
      { kind: 'rect', x: 15.5, y: 81, width: 13, height: 13, rx: 3.5, fill: '#182737' },
      { kind: 'rect', x: 31.5, y: 81, width: 13, height: 13, rx: 3.5, fill: '#6d28d9' },
    ]);
    const letters = texts(group).slice(-2);
    expect(letters.map((l) => [l.lines[0], l.x, l.y, l.fill])).toEqual([
      [translate('notation.evt.deuil.lettre'), 22, 90.5, '#ffffff'],
      [translate('notation.evt.psy.lettre'), 38, 90.5, '#ffffff'],
    ]);
  });
});

describe('event notation', () => {
  it('summarises events by category in canonical order, unknown types as autre', () => {
    const summary = eventSummary({
      timeline: [
        { type: 'autre', date: '2001' },
        { type: 'sante', date: '1990-05-02' },
        { type: 'nope', date: 'vers 1980' },
        { type: 'sante', date: '' },
        { type: 'sante', date: '1985' },
        { type: 'sante', date: '1985' },
      ],
    });
    expect(summary).toEqual([
      { cle: 'sante', couleur: '#dc2626', nombre: 4, annees: ['1985', '1985', '1990'] },
      { cle: 'autre', couleur: '#64748b', nombre: 2, annees: ['2001'] },
    ]);
    expect(eventSummary({})).toEqual([]);
    expect(eventSummary({ timeline: 'x' })).toEqual([]);
  });

  it('writes the tooltip with the count and the distinct years', () => {
    const [entry] = eventSummary({ timeline: [{ type: 'sante', date: '1990-05-02' }, { type: 'sante', date: '' }] });
    expect(eventTooltip(entry)).toBe(
      translate('notation.evt.infobulle', {
        libelle: translate('notation.evt.sante'),
        compte: translate('notation.evt.compte', { n: 2 }),
        annees: translate('notation.evt.annees', { annees: '1990' }),
      }),
    );
    expect(eventTooltip(entry)).toBe('Santé, hospitalisation (2) — 1990');
    expect(eventTooltip({ cle: 'deuil', couleur: '', nombre: 1, annees: ['1999', '1999', '2001'] })).toBe(
      'Deuil, perte d’un proche — 1999, 2001',
    );
    expect(eventTooltip({ cle: 'psy', couleur: '', nombre: 1, annees: [] })).toBe('Soin psychique, suivi');
  });

  it.each([
    [0, 0],
    [-1, 0],
    [1, 13],
    [3, 45],
  ])('badgeRowWidth(%d) is %d', (n, width) => {
    expect(badgeRowWidth(n)).toBe(width);
  });

  it('keeps the canonical markers of a list only', () => {
    expect(clinicalMarkersOf(['recovery', 'x', 'addiction']).map((m) => m.key)).toEqual(['addiction', 'recovery']);
    expect(clinicalMarkersOf('addiction')).toEqual([]);
  });

  it('estimates text width as characters × 5.99 × size / 11', () => {
    expect(estimatedTextWidth('abcd')).toBeCloseTo(23.96);
    expect(estimatedTextWidth('abcd', 22)).toBeCloseTo(47.92);
    expect(estimatedTextWidth('')).toBe(0);
  });
});
