// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { translate } from '../i18n/index.ts';
import { childLink, directLink, partnerLink, person, union } from './drawing-fixtures.ts';
import { buildLegend, legendEntries, legendKeys, legendLabel, legendSamples } from './legend.ts';

const couple = (data: Record<string, unknown>) => {
  const nodes = [person('h', 0, 0, { gender: 'homme' }), person('f', 200, 0, { gender: 'femme' }), union('u', 118, 34)];
  const links = [partnerLink('l', 'h', 'u', 'union-left', data), partnerLink('r', 'f', 'u', 'union-right', data)];
  return { nodes, links };
};

describe('legendKeys', () => {
  it('collects the person notation', () => {
    const nodes = [
      person('a', 0, 0, { gender: 'non-binaire', genderHistory: 'assigne-homme', isDeceased: true, clinical: ['recovery', 'bogus'] }, { isPatient: true, household: 'F' }),
      person('b', 0, 0, { gender: 'x', lifeSymbol: 'mort-ne', isDeceased: true, clinical: ['addiction'] }, { household: '  ', timeline: [{ type: 'sante', date: '1990' }, { type: '??' }] }),
    ];
    expect([...legendKeys(nodes, [])].sort()).toEqual(['deces', 'foyer', 'historique-genre', 'mort-ne', 'non-binaire', 'patient', 'recovery']);
    expect([...legendKeys(nodes, [], { evenements: true })].filter((k) => k.startsWith('evt:')).sort()).toEqual(['evt:autre', 'evt:sante']);
  });

  it.each([
    ['a marriage with conflict is masked', { emotionalType: 'conflictuelle' }, ['femme', 'homme', 'union-filiation']],
    ['a marriage kept distant is masked', { emotionalType: 'distante' }, ['femme', 'homme', 'union-filiation']],
    ['a divorce has its own entry', { structuralType: 'divorce' }, ['divorce', 'femme', 'homme']],
    ['a consanguineous free union', { structuralType: 'union-libre', consanguineous: true }, ['consanguine', 'femme', 'homme', 'union-libre']],
  ])('%s', (_name, data, expected) => {
    const { nodes, links } = couple(data);
    expect([...legendKeys(nodes, links)].sort()).toEqual(expected);
  });

  it('reconciles the couple fields first', () => {
    const nodes = [person('h', 0, 0), person('f', 200, 0), union('u', 118, 34)];
    const links = [
      partnerLink('l', 'h', 'u', 'union-left', { structuralType: 'separation' }),
      partnerLink('r', 'f', 'u', 'union-right', { structuralType: 'mariage' }),
    ];
    expect(legendKeys(nodes, links).has('separation')).toBe(true);
    expect(legendKeys(nodes, links).has('union-filiation')).toBe(false);
  });

  it.each([
    ['biologique', []],
    [undefined, []],
    ['adoption', ['adoption']],
    ['placement', ['placement']],
  ])('a filiation of kind %s', (filiationKind, extra) => {
    const nodes = [union('u', 0, 0), person('c', 0, 230)];
    const links = [childLink('f', 'u', 'c', filiationKind ? { filiationKind } : {})];
    expect([...legendKeys(nodes, links)].filter((k) => k !== 'indetermine').sort()).toEqual(['union-filiation', ...extra].sort());
  });

  it('lists visible qualities and incest on direct links', () => {
    const nodes = [person('a', 0, 0), person('b', 200, 0)];
    const links = [
      directLink('x', 'a', 'b', { emotionalType: 'violence-sexuelle', direction: 'aToB', incest: true }),
      directLink('y', 'a', 'b', { structuralType: 'germain', emotionalType: 'proche' }),
      directLink('z', 'a', 'b', { emotionalType: 'pas-une-qualite' }),
    ];
    expect([...legendKeys(nodes, links)].sort()).toEqual(['inceste', 'indetermine', 'proche', 'union-filiation', 'violence-sexuelle']);
  });
});

describe('legendEntries and labels', () => {
  it('keeps the sample-table order', () => {
    const { nodes, links } = couple({ structuralType: 'divorce', emotionalType: 'proche' });
    expect(legendEntries(nodes, links).map((s) => s.key)).toEqual(['homme', 'femme', 'divorce']);
  });

  it('labels events, clinical markers and the rest from their keys', () => {
    const byKey = new Map(legendSamples().map((s) => [s.key, s]));
    expect(legendLabel(byKey.get('evt:deuil')!)).toBe(translate('notation.legende.evenement', { libelle: translate('notation.evt.deuil') }));
    expect(legendLabel(byKey.get('addiction')!)).toBe(translate('notation.clinique.addiction'));
    expect(legendLabel(byKey.get('union-filiation')!)).toBe(translate('notation.legende.union-filiation'));
  });

  it('has a sample for every key it can produce, the four abuse samples with their own markers', () => {
    const samples = legendSamples();
    expect(new Set(samples.map((s) => s.key)).size).toBe(samples.length);
    const markers = samples.flatMap((s) => s.primitives.filter((p) => p.kind === 'marker').map((p) => [s.key, (p as { id: string }).id]));
    expect(markers).toEqual([
      ['violence-physique', 'lg-vph'],
      ['violence-psychologique', 'lg-vps'],
      ['violence-sexuelle', 'lg-vsx'],
      ['negligence', 'lg-neg'],
    ]);
    expect(samples.find((s) => s.key === 'inceste')!.width).toBe(46);
  });
});

describe('buildLegend', () => {
  it('gives nothing without entries', () => {
    expect(buildLegend([union('u', 0, 0)], [], 500)).toEqual({ markup: '', hauteur: 0 });
  });

  it.each([
    [108, 1, 26 + 3 * 30],
    [500, 2, 26 + 2 * 30],
    [760, 3, 26 + 1 * 30],
  ])('at width %d uses %d columns', (width, columns, hauteur) => {
    const { nodes, links } = couple({ structuralType: 'divorce' });
    const legend = buildLegend(nodes, links, width);
    expect(legend.hauteur).toBe(hauteur);
    const doc = new DOMParser().parseFromString(`<svg xmlns="http://www.w3.org/2000/svg">${legend.markup}</svg>`, 'image/svg+xml');
    const groups = [...doc.querySelectorAll('[data-legende]')].map((g) => g.getAttribute('transform'));
    const expected = [0, 1, 2].map((t) => `translate(${(t % columns) * 250} ${26 + Math.floor(t / columns) * 30})`);
    expect(groups).toEqual(expected);
    const title = doc.querySelector('text')!;
    expect(title.textContent).toBe(translate('notation.legende.titre'));
    expect(title.getAttribute('letter-spacing')).toBe('1.2');
  });

  it('places labels after the sample, squeezing one too long for its column', () => {
    const nodes = [person('a', 0, 0, { gender: 'homme', genderHistory: 'assignee-femme' })];
    const doc = new DOMParser().parseFromString(`<svg xmlns="http://www.w3.org/2000/svg">${buildLegend(nodes, [], 500).markup}</svg>`, 'image/svg+xml');
    const [homme, history] = [...doc.querySelectorAll('[data-legende] text')];
    expect([homme.getAttribute('x'), homme.getAttribute('y'), homme.getAttribute('textLength')]).toEqual(['38', '17', null]);
    expect(history.getAttribute('textLength')).toBe('204');
  });
});
