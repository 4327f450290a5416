/**
 * The fictional "Exemple" family, built step by step through the relationship builder exactly as a user would
 * (add a father, a sister, a partner, a child of a couple…), then given its per-person fields, couple fields and
 * filiation kinds. Tests of the clinical readings use it as the one family that shows every notation.
 *
 *   Henri ═ Renée → Jean, Marc, Anne           Paul ═ Alice → Marie, Nadine
 *   Jean ═ Sylvie (divorced) → Éric            Jean ═ Marie → Camille (index patient), Sophie
 *   Marc ═ Léa → Théo, Hugo (twins), losses    Anne ═ Yann → Zoé, Louis (twins)
 *   Nadine ═ Bruno → Sasha, Malo, stillbirth   Camille ═ Alex → Noa, Iris (adopted), pregnancy
 *   Robert ═ Chantal → Alex                    Théo ═ Zoé (first cousins) → Emma
 */
import { translate } from '../i18n/index.ts';
import { createDocument } from '../model/factories.ts';
import { applyBuilderResult, type BuilderChanges } from '../model/document.ts';
import { isPartnerLink, partnersOfUnion } from '../model/document-queries.ts';
import { addRelative, linkAsCouple, linkHalfSiblings, linkPersons } from '../model/relationship-builder.ts';
import type {
  ClinicalKey,
  Direction,
  EmotionalType,
  EventCategory,
  FiliationKind,
  GenogramDocument,
  IdCounter,
  Identity,
  LinkData,
  NodeId,
  PersonMetadata,
  PersonNode,
  RelativeKind,
  RelativeOptions,
  TwinKind,
} from '../model/types.ts';

const LAST_NAME = 'Exemple';

type PersonChange = Omit<Partial<PersonMetadata>, 'identity'> & { identity?: Partial<Identity> };

class ExampleBuilder {
  document: GenogramDocument = createDocument('Camille', LAST_NAME, '1985-06-15');

  private run(operation: (counter: IdCounter) => BuilderChanges & { newPersonId?: NodeId }): NodeId | undefined {
    const counter = { value: this.document.nextId };
    const changes = operation(counter);
    this.document = applyBuilderResult(this.document, changes, counter);
    return changes.newPersonId;
  }

  id(firstName: string): NodeId {
    const found = this.document.nodes.find(
      (node) => node.type === 'genogram' && node.data.metadata.identity.firstName === firstName,
    );
    if (!found) throw new Error(`no person named ${firstName}`);
    return found.id;
  }

  unionOf(a: string, b: string): NodeId {
    const [idA, idB] = [this.id(a), this.id(b)];
    const union = this.document.edges.find(
      (link) =>
        isPartnerLink(link) &&
        link.source === idA &&
        partnersOfUnion(link.target, this.document.edges).includes(idB),
    );
    if (!union) throw new Error(`${a} and ${b} are not a couple`);
    return union.target;
  }

  add(kind: RelativeKind, anchor: string, options: RelativeOptions): NodeId {
    const { nodes, edges } = this.document;
    const person = { lastName: options.lifeSymbol ? '' : LAST_NAME, ...options };
    return this.run((counter) => addRelative(kind, this.id(anchor), person, nodes, edges, counter)) as NodeId;
  }

  childOf(a: string, b: string, options: RelativeOptions): NodeId {
    return this.add('enfant', a, { ...options, unionId: this.unionOf(a, b) });
  }

  couple(a: string, b: string): void {
    const { nodes, edges } = this.document;
    this.run((counter) => linkAsCouple(this.id(a), this.id(b), nodes, edges, counter));
  }

  twins(a: string, b: string, kind: TwinKind): void {
    const { nodes, edges } = this.document;
    this.run((counter) => linkPersons(this.id(a), this.id(b), undefined, nodes, edges, counter, kind));
  }

  /** A direction is given from a's point of view and written relative to the link's actual ends. */
  bond(a: string, b: string, quality: EmotionalType, direction: Direction = ''): void {
    const { nodes, edges } = this.document;
    const [idA, idB] = [this.id(a), this.id(b)];
    this.run((counter) => {
      const [link] = linkPersons(idA, idB, quality, nodes, edges, counter).newEdges;
      const swap: Partial<Record<Direction, Direction>> = { aToB: 'bToA', bToA: 'aToB' };
      const written = link.source === idA ? direction : (swap[direction] ?? direction);
      return { newEdges: [{ ...link, data: { ...link.data, direction: written } }] };
    });
  }

  linkHalfSiblings(): void {
    const { nodes, edges } = this.document;
    this.run((counter) => {
      const result = linkHalfSiblings(nodes, edges, counter);
      return { newEdges: result.newEdges, removedEdgeIds: result.retirees };
    });
  }

  person(firstName: string, change: (metadata: PersonMetadata) => PersonChange): void {
    const id = this.id(firstName);
    this.document = {
      ...this.document,
      nodes: this.document.nodes.map((node) => {
        if (node.id !== id || node.type !== 'genogram') return node;
        const { identity, ...rest } = change(node.data.metadata);
        const metadata = { ...node.data.metadata, ...rest, identity: { ...node.data.metadata.identity, ...identity } };
        return { ...node, data: { ...node.data, metadata } } satisfies PersonNode;
      }),
    };
  }

  coupleFields(a: string, b: string, fields: Partial<LinkData>): void {
    const union = this.unionOf(a, b);
    this.document = {
      ...this.document,
      edges: this.document.edges.map((link) =>
        isPartnerLink(link) && link.target === union ? { ...link, data: { ...link.data, ...fields } } : link,
      ),
    };
  }

  filiationKind(child: string, kind: FiliationKind): void {
    const id = this.id(child);
    this.document = {
      ...this.document,
      edges: this.document.edges.map((link) =>
        !isPartnerLink(link) && link.target === id && link.data.structuralType === 'filiation'
          ? { ...link, data: { ...link.data, filiationKind: kind } }
          : link,
      ),
    };
  }
}

type PersonFields = {
  deceased?: string;
  clinical?: ClinicalKey[];
  note?: boolean;
  events?: [date: string, type: EventCategory][];
  household?: string;
  manualAge?: string;
  patient?: boolean;
  genderHistory?: Identity['genderHistory'];
};

/** Dictionary keys name persons without accents. */
function keyName(firstName: string): string {
  return firstName.normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

const PERSON_FIELDS: readonly [string, PersonFields][] = [
  [
    'Henri',
    {
      deceased: '2012-01-08',
      clinical: ['illnessPhysical'],
      note: true,
      events: [['1954-06-01', 'migration'], ['2012-01-08', 'deuil']],
    },
  ],
  ['Renée', { deceased: '2018-03-22', clinical: ['illnessMental'], events: [['1975-01-01', 'psy']] }],
  ['Paul', { deceased: '2005-09-14', clinical: ['addiction'], note: true, events: [['1988-04-02', 'justice']] }],
  ['Alice', { manualAge: '89', note: true }],
  [
    'Jean',
    {
      deceased: '2020-04-15',
      clinical: ['addiction'],
      household: 'Foyer parental',
      note: true,
      events: [['1980-06-01', 'autre'], ['2019-11-03', 'sante'], ['2020-04-15', 'deuil']],
    },
  ],
  ['Marie', { household: 'Foyer parental', note: true, events: [['2020-04-15', 'deuil']] }],
  ['Sylvie', { events: [['1980-01-01', 'autre']] }],
  ['Marc', { clinical: ['addiction'] }],
  ['Léa', { clinical: ['illnessPhysical'] }],
  ['Anne', { events: [['2001-09-01', 'scolarite']] }],
  ['Nadine', { events: [['1996-03-01', 'migration']] }],
  [
    'Camille',
    {
      patient: true,
      household: 'Foyer de Camille',
      note: true,
      events: [['2003-09-01', 'scolarite'], ['2020-04-15', 'deuil'], ['2021-01-10', 'psy']],
    },
  ],
  ['Sophie', { clinical: ['recovery'], note: true, events: [['2019-02-01', 'psy']] }],
  ['Éric', { clinical: ['illnessMental'], note: true, events: [['1998-01-01', 'autre'], ['2010-05-01', 'travail']] }],
  ['Alex', { household: 'Foyer de Camille' }],
  ['Iris', { household: 'Foyer de Camille' }],
  ['Noa', { household: 'Foyer de Camille', events: [['2021-09-01', 'scolarite']] }],
  ['Sasha', { genderHistory: 'assignee-femme', note: true, events: [['2013-06-01', 'violence']] }],
  ['Zoé', { events: [['2005-01-01', 'violence']] }],
  ['Théo', { events: [['2016-03-01', 'travail']] }],
  ['Robert', { deceased: '2022-07-30', events: [['2022-07-30', 'deuil']] }],
];

const COUPLE_FIELDS: readonly [string, string, Partial<LinkData>][] = [
  ['Henri', 'Renée', { structuralType: 'mariage', dateUnion: '1955-05-21' }],
  ['Paul', 'Alice', { structuralType: 'mariage', dateUnion: '1956-09-08' }],
  ['Jean', 'Marie', { structuralType: 'mariage', dateUnion: '1983-06-11' }],
  ['Jean', 'Sylvie', { structuralType: 'divorce', dateUnion: '1976-04-03', dateSeparation: '1979-06-01', dateDivorce: '1980-11-20' }],
  ['Marc', 'Léa', { structuralType: 'union-libre', dateUnion: '1987-01-01' }],
  ['Nadine', 'Bruno', { structuralType: 'fiancailles', dateUnion: '1994-05-15' }],
  ['Anne', 'Yann', { structuralType: 'separation', dateUnion: '1989-07-22', dateSeparation: '2008-02-14', emotionalType: 'conflictuelle' }],
  ['Camille', 'Alex', { structuralType: 'mariage', dateUnion: '2012-09-15', eventLabel: 'PACS puis mariage' }],
  ['Théo', 'Zoé', { structuralType: 'mariage', dateUnion: '2016-08-27', consanguinity: 'force' }],
  ['Robert', 'Chantal', { structuralType: 'mariage', dateUnion: '1984-03-17' }],
];

const BONDS: readonly [string, string, EmotionalType, Direction?][] = [
  ['Camille', 'Marie', 'fusionnelle'],
  ['Camille', 'Sophie', 'proche'],
  ['Camille', 'Jean', 'distante'],
  ['Sophie', 'Marie', 'conflictuelle'],
  ['Sophie', 'Jean', 'proche-conflictuelle'],
  ['Éric', 'Jean', 'rompue'],
  ['Éric', 'Marie', 'rompue-reparee'],
  ['Marc', 'Anne', 'distante-conflictuelle'],
  ['Léa', 'Anne', 'fusionnelle-conflictuelle'],
  ['Sophie', 'Noa', 'normale'],
  ['Paul', 'Marie', 'violence-physique', 'aToB'],
  ['Renée', 'Jean', 'violence-psychologique', 'aToB'],
  ['Bruno', 'Sasha', 'negligence', 'aToB'],
  ['Yann', 'Zoé', 'violence-sexuelle', 'aToB'],
  ['Hugo', 'Sasha', 'violence-physique', 'mutuelle'],
];

export function buildExampleFamily(): GenogramDocument {
  const b = new ExampleBuilder();
  b.add('pere', 'Camille', { firstName: 'Jean', birthDate: '1958-03-02' });
  b.add('mere', 'Camille', { firstName: 'Marie', birthDate: '1960-07-19' });
  b.add('pere', 'Jean', { firstName: 'Henri', birthDate: '1930-02-14' });
  b.add('mere', 'Jean', { firstName: 'Renée', birthDate: 'vers 1933' });
  b.add('pere', 'Marie', { firstName: 'Paul', birthDate: '1928-04-12' });
  b.add('mere', 'Marie', { firstName: 'Alice' });
  b.add('frere', 'Jean', { firstName: 'Marc', birthDate: '1962-05-08' });
  b.add('soeur', 'Jean', { firstName: 'Anne', birthDate: '1965-09-21' });
  b.add('soeur', 'Marie', { firstName: 'Nadine', birthDate: '1963-12-03' });
  b.add('conjoint', 'Marc', { firstName: 'Léa', gender: 'femme', birthDate: '1965-04-17' });
  b.add('conjoint', 'Nadine', { firstName: 'Bruno', gender: 'homme', birthDate: '1960-10-11' });
  b.add('conjoint', 'Anne', { firstName: 'Yann', gender: 'homme', birthDate: '1964-06-30' });
  b.add('soeur', 'Camille', { firstName: 'Sophie', birthDate: '1985-11-30' });
  b.add('conjoint', 'Jean', { firstName: 'Sylvie', gender: 'femme', birthDate: 'avant 1958' });
  b.childOf('Jean', 'Sylvie', { firstName: 'Éric', gender: 'homme', birthDate: '1978-02-09' });
  b.childOf('Marc', 'Léa', { firstName: 'Théo', gender: 'homme', birthDate: '1990-01-15' });
  b.childOf('Marc', 'Léa', { firstName: 'Hugo', gender: 'homme', birthDate: '1990-01-15' });
  b.childOf('Anne', 'Yann', { firstName: 'Zoé', gender: 'femme', birthDate: '1992-03-28' });
  b.childOf('Anne', 'Yann', { firstName: 'Louis', gender: 'homme', birthDate: '1992-03-28' });
  b.childOf('Nadine', 'Bruno', { firstName: 'Sasha', gender: 'non-binaire', birthDate: '1995-07-04' });
  b.childOf('Nadine', 'Bruno', { firstName: 'Malo', gender: 'homme', birthDate: '2013-04-08' });
  b.childOf('Marc', 'Léa', { lifeSymbol: 'fausse-couche', birthDate: '1988' });
  b.childOf('Marc', 'Léa', { lifeSymbol: 'ivg', birthDate: '1996' });
  b.childOf('Nadine', 'Bruno', { lifeSymbol: 'mort-ne', birthDate: '1998' });
  b.add('conjoint', 'Camille', { firstName: 'Alex', gender: 'homme', birthDate: '1986-01-22' });
  b.childOf('Camille', 'Alex', { firstName: 'Noa', gender: 'homme', birthDate: '2015-09-05' });
  b.childOf('Camille', 'Alex', { firstName: 'Iris', gender: 'femme', birthDate: '2019-06-12' });
  b.childOf('Camille', 'Alex', { lifeSymbol: 'grossesse' });
  b.add('pere', 'Alex', { firstName: 'Robert', birthDate: '1958-11-02' });
  b.add('mere', 'Alex', { firstName: 'Chantal', birthDate: '1961-01-30' });
  b.couple('Théo', 'Zoé');
  b.childOf('Théo', 'Zoé', { firstName: 'Emma', gender: 'femme', birthDate: '2018-05-19' });
  b.twins('Théo', 'Hugo', 'jumeaux-mono');
  b.twins('Zoé', 'Louis', 'jumeaux');
  for (const [a, other, quality, direction] of BONDS) b.bond(a, other, quality, direction);

  b.linkHalfSiblings();

  for (const [firstName, fields] of PERSON_FIELDS) {
    const key = keyName(firstName);
    b.person(firstName, () => ({
      identity: {
        ...(fields.deceased ? { isDeceased: true, deathDate: fields.deceased } : {}),
        ...(fields.clinical ? { clinical: fields.clinical } : {}),
        ...(fields.manualAge ? { manualAge: fields.manualAge } : {}),
        ...(fields.genderHistory ? { genderHistory: fields.genderHistory } : {}),
      },
      ...(fields.patient ? { isPatient: true } : {}),
      ...(fields.household ? { household: fields.household } : {}),
      ...(fields.note ? { clinicalNotes: translate(`exemple.note.${key}`) } : {}),
      ...(fields.events
        ? {
            timeline: fields.events.map(([date, type], index) => ({
              date,
              type,
              description: translate(`exemple.evt.${key}${index + 1}`),
            })),
          }
        : {}),
    }));
  }
  for (const [a, other, fields] of COUPLE_FIELDS) b.coupleFields(a, other, fields);
  b.coupleFields('Jean', 'Marie', { clinicalNotes: translate('exemple.note.JeanMarie') });
  b.filiationKind('Iris', 'adoption');
  b.filiationKind('Malo', 'placement');
  return b.document;
}
