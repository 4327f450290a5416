import { afterEach, describe, expect, it } from 'vitest';
import { setLocale } from '../i18n/index.ts';
import { anonymiseDocument } from './anonymise.ts';
import type { EventCategory } from '../model/types.ts';
import {
  buildEventExport,
  collectEvents,
  eventExportFileName,
  eventExportText,
  eventSortKey,
  filterEvents,
  sortEvents,
} from './event-timeline.ts';
import { family } from './test-family.ts';

describe('eventSortKey', () => {
  it.each([
    ['1980-05-12', '1980-05-12'],
    [' 1980-05-12 ', '1980-05-12'],
    ['2001-02-30', '2001-02-30'],
    ['1980', '1980'],
    ['vers 1980', '1980'],
    ['avant 1980', '1980'],
    ['12/05/1980', '1980'],
    ['1980-5-2', '1980'],
    ['n/a', null],
    ['', null],
    ['   ', null],
    [undefined, null],
  ])('%j gives %j', (text, key) => {
    expect(eventSortKey(text)).toBe(key);
  });
});

function dossier() {
  return family()
    .person('node-1', {
      firstName: 'Jean',
      lastName: 'Exemple',
      birthDate: 'vers 1980',
      isDeceased: true,
      deathDate: '2020-04-15',
      timeline: [
        { date: '1980-05-12', description: 'Baptême', type: 'autre' },
        { date: 'n/a', description: 'Fugue', type: 'justice' },
        { date: '2001', description: 'Hospitalisation', type: 'bizarre' as EventCategory },
      ],
    })
    .person('node-2', { firstName: 'Marie', birthDate: '1982-01-03' })
    .person('node-3', { lifeSymbol: 'fausse-couche', birthDate: '1988', isDeceased: true, deathDate: '1988' })
    .person('node-4', { firstName: 'Zoé', isDeceased: false, deathDate: '2010' })
    .couple(
      'union-5',
      ['node-1', 'node-2'],
      { structuralType: 'divorce', timeline: [{ date: '1995', description: 'Déménagement' }] },
      { left: { dateUnion: '' }, right: { dateUnion: '1985', dateDivorce: '1996' } },
    )
    .bond('node-1', 'node-4', { timeline: [{ date: '1999', description: 'Rupture' }] })
    .frozen();
}

describe('collectEvents', () => {
  const { nodes, links } = dossier();
  const events = collectEvents(nodes, links);

  it('gathers births, deaths, union dates and timelines with their keys, in date order, undated last', () => {
    expect(events.map((e) => [e.cle, e.tri])).toEqual([
      ['p:node-1:naissance', '1980'],
      ['p:node-1:tl:0', '1980-05-12'],
      ['p:node-2:naissance', '1982-01-03'],
      ['u:union-5:union', '1985'],
      ['p:node-3:naissance', '1988'],
      ['u:union-5:tl:edge-1:0', '1995'],
      ['u:union-5:divorce', '1996'],
      ['p:node-1:tl:2', '2001'],
      ['p:node-1:deces', '2020-04-15'],
      ['p:node-1:tl:1', null],
    ]);
  });

  it('describes each event', () => {
    const byKey = new Map(events.map((e) => [e.cle, e]));
    expect(byKey.get('p:node-1:tl:2')).toEqual({
      cle: 'p:node-1:tl:2',
      categorie: 'chronologie',
      date: '2001',
      tri: '2001',
      annee: 2001,
      personnes: [{ id: 'node-1', nom: 'Jean Exemple' }],
      libelle: 'Hospitalisation',
      type: 'autre',
    });
    expect(byKey.get('p:node-1:tl:1')).toMatchObject({ date: 'n/a', tri: null, annee: null, type: 'justice' });
    expect(byKey.get('u:union-5:divorce')).toEqual({
      cle: 'u:union-5:divorce',
      categorie: 'divorce',
      date: '1996',
      tri: '1996',
      annee: 1996,
      personnes: [
        { id: 'node-1', nom: 'Jean Exemple' },
        { id: 'node-2', nom: 'Marie' },
      ],
      libelle: '',
      type: '',
    });
    expect(byKey.get('u:union-5:tl:edge-1:0')).toMatchObject({ libelle: 'Déménagement', type: 'autre' });
    expect(byKey.get('p:node-3:naissance')?.personnes).toEqual([{ id: 'node-3', nom: 'Sans nom' }]);
  });

  it('counts an entry shared by both halves of a couple once, and skips deaths not drawn and direct-bond timelines', () => {
    expect(events.filter((e) => e.libelle === 'Déménagement')).toHaveLength(1);
    expect(events.some((e) => e.cle === 'p:node-3:deces' || e.cle === 'p:node-4:deces')).toBe(false);
    expect(events.some((e) => e.libelle === 'Rupture')).toBe(false);
  });

  it('breaks ties between equal keys by event key', () => {
    const twins = family()
      .person('node-b', { birthDate: '1990' })
      .person('node-a', { birthDate: 'vers 1990' })
      .frozen();
    expect(collectEvents(twins.nodes, twins.links).map((e) => e.cle)).toEqual([
      'p:node-a:naissance',
      'p:node-b:naissance',
    ]);
  });
});

describe('filterEvents', () => {
  const { nodes, links } = dossier();
  const events = collectEvents(nodes, links);
  const keys = (list: readonly { cle: string }[]) => list.map((e) => e.cle);

  it.each([
    ['no filter', {}, keys(events)],
    ['one kind', { categories: new Set(['divorce', 'deces']) }, ['u:union-5:divorce', 'p:node-1:deces']],
    ['an empty kind set', { categories: [] }, keys(events)],
    [
      'a person',
      { personneId: 'node-2' },
      ['p:node-2:naissance', 'u:union-5:union', 'u:union-5:tl:edge-1:0', 'u:union-5:divorce'],
    ],
    [
      'a lower year bound, which hides undated events',
      { deAnnee: 1990 },
      ['u:union-5:tl:edge-1:0', 'u:union-5:divorce', 'p:node-1:tl:2', 'p:node-1:deces'],
    ],
    ['an upper year bound', { aAnnee: 1980 }, ['p:node-1:naissance', 'p:node-1:tl:0']],
    ['both bounds', { deAnnee: 1985, aAnnee: 1988 }, ['u:union-5:union', 'p:node-3:naissance']],
    ['a cleared bound', { deAnnee: null }, keys(events)],
  ])('keeps events for %s', (_case, filter, expected) => {
    expect(keys(filterEvents(events, filter))).toEqual(expected);
  });
});

describe('sortEvents', () => {
  const { nodes, links } = dossier();
  const events = collectEvents(nodes, links);

  it('orders by first person name, then date', () => {
    expect(sortEvents(events, 'personne').map((e) => e.cle)).toEqual([
      'p:node-1:naissance',
      'p:node-1:tl:0',
      'u:union-5:union',
      'u:union-5:tl:edge-1:0',
      'u:union-5:divorce',
      'p:node-1:tl:2',
      'p:node-1:deces',
      'p:node-1:tl:1',
      'p:node-2:naissance',
      'p:node-3:naissance',
    ]);
  });

  it('orders by kind in the fixed order, then date', () => {
    expect(sortEvents(events, 'categorie').map((e) => e.categorie)).toEqual([
      'naissance',
      'naissance',
      'naissance',
      'deces',
      'union',
      'divorce',
      'chronologie',
      'chronologie',
      'chronologie',
      'chronologie',
    ]);
    expect(sortEvents(events, 'date')).toEqual(events);
  });
});

describe('buildEventExport', () => {
  afterEach(() => setLocale('fr'));
  const { nodes, links } = dossier();
  const events = collectEvents(nodes, links);

  it('writes the ticked displayed events in displayed order, with the keys in file order', () => {
    const shown = sortEvents(filterEvents(events, { personneId: 'node-1' }), 'categorie');
    const exported = buildEventExport(shown, new Set(['p:node-1:tl:2', 'p:node-1:naissance', 'p:node-2:naissance']), {
      date: '2024-03-05',
      titre: 'Jean Exemple',
      anonymise: false,
    });
    expect(Object.keys(exported)).toEqual(['format', 'version', 'langue', 'exporteLe', 'dossier', 'evenements']);
    expect(exported).toMatchObject({
      format: 'vididezida-evenements',
      version: 2,
      langue: 'fr',
      exporteLe: '2024-03-05',
      dossier: { titre: 'Jean Exemple', anonymise: false },
    });
    const [birth, entry] = exported.evenements;
    expect(exported.evenements).toHaveLength(2);
    expect(Object.keys(birth)).toEqual(['date', 'annee', 'categorie', 'personnes']);
    expect(birth).toEqual({
      date: 'vers 1980',
      annee: 1980,
      categorie: 'naissance',
      personnes: [{ id: 'node-1', nom: 'Jean Exemple' }],
    });
    expect(Object.keys(entry)).toEqual(['date', 'annee', 'categorie', 'type', 'typeLibelle', 'libelle', 'personnes']);
    expect(entry).toMatchObject({ type: 'autre', typeLibelle: 'Autre événement daté', libelle: 'Hospitalisation' });
  });

  it('exports an undated entry with a null year, and type labels in the current language', () => {
    setLocale('en');
    const exported = buildEventExport(
      [{ ...events.find((e) => e.cle === 'p:node-1:tl:1')!, type: 'sante' }],
      ['p:node-1:tl:1'],
      { date: new Date(Date.UTC(2024, 0, 2, 23, 30)), titre: 'P1', anonymise: true },
    );
    expect(exported.langue).toBe('en');
    expect(exported.exporteLe).toBe('2024-01-02');
    expect(exported.evenements[0]).toMatchObject({ annee: null, type: 'sante', typeLibelle: 'Health, hospitalization' });
  });

  it('lists anonymised copies in codes mode: codes as names, no descriptions, the document ids', () => {
    const shown = anonymiseDocument(nodes, links, 'codes');
    const listed = collectEvents(shown.nodes, shown.edges);
    const exported = buildEventExport(listed, new Set(listed.map((e) => e.cle)), { titre: 'P1', anonymise: true });
    expect(exported.dossier).toEqual({ titre: 'P1', anonymise: true });
    const names = new Set(exported.evenements.flatMap((e) => e.personnes.map((p) => `${p.id}=${p.nom}`)));
    expect([...names].sort()).toEqual(['node-1=P1', 'node-2=P2', 'node-3=Sans nom']);
    expect(exported.evenements.some((e) => 'libelle' in e)).toBe(false);
    expect(exported.evenements).toHaveLength(events.length);
  });

  it('names the pseudo-locale and leaves the date empty when none is given', () => {
    setLocale('pseudo');
    const exported = buildEventExport([], [], { titre: '', anonymise: false });
    expect(exported.langue).toBe('pseudo');
    expect(exported.exporteLe).toBe('');
  });

  it('writes the file as two-space indented JSON under a dated name', () => {
    const exported = buildEventExport([], [], { date: '2024-03-05', titre: 'T', anonymise: false });
    expect(eventExportText(exported)).toBe(JSON.stringify(exported, null, 2));
    expect(eventExportText(exported)).toContain('\n  "format": "vididezida-evenements",');
    expect(eventExportFileName('2024-03-05')).toBe('evenements-2024-03-05.json');
  });
});
