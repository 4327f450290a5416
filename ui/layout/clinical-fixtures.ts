/**
 * Families as clinicians meet them, for judging drawings: remarriages with half-siblings, a marriage between first
 * cousins with twins over two generations, children in foster care, households, emotional and abuse links. Each
 * is sketched below as a therapist would draw it by hand (═ couple, ═/═ divorced, ─ free union, ∧ twins,
 * ≈ emotional link, → abuse towards its victim, [ ] household). The layout's tests and the rendered drawings
 * under artifacts/layout/ use them; no test depends on where a person lands, only on what the drawing says.
 */
import { createFiliationLink, createPartnerLink, createPersonNode, createUnionNode, defaultLinkData } from '../model/factories.ts';
import type { Direction, EmotionalType, FiliationKind, Gender, GenogramDocument, LifeSymbol, Link, LinkData, PersonNode, StructuralType } from '../model/types.ts';

interface PersonOptions {
  readonly born?: string;
  readonly died?: string;
  readonly patient?: boolean;
  readonly household?: string;
  readonly lifeSymbol?: LifeSymbol;
}

/** A small drafting aid: persons by first name, couples by pairs of names, links in the order they are drawn. */
class FamilyDraft {
  private readonly persons = new Map<string, PersonNode>();
  private readonly generation = new Map<string, number>();
  private readonly unions = new Map<string, string>();
  private readonly nodes: GenogramDocument['nodes'][number][] = [];
  private readonly links: Link[] = [];
  private next = 1;

  constructor(private readonly lastName: string) {}

  person(name: string, gender: Gender, generation: number, options: PersonOptions = {}): this {
    const id = options.patient ? 'patient' : `node-${this.next++}`;
    const base = createPersonNode(id, {
      firstName: options.lifeSymbol ? '' : name,
      lastName: options.lifeSymbol ? '' : this.lastName,
      gender,
      birthDate: options.born ?? '',
      lifeSymbol: options.lifeSymbol,
    });
    const metadata = base.data.metadata;
    const node: PersonNode = {
      ...base,
      data: {
        metadata: {
          ...metadata,
          isPatient: options.patient === true,
          household: options.household ?? '',
          identity: { ...metadata.identity, ...(options.died ? { isDeceased: true, deathDate: options.died } : {}) },
        },
      },
    };
    this.persons.set(name, node);
    this.generation.set(name, generation);
    this.nodes.push(node);
    return this;
  }

  private id(name: string): string {
    const node = this.persons.get(name);
    if (!node) throw new Error(`no person ${name} in the draft`);
    return node.id;
  }

  couple(left: string, right: string, data: Partial<LinkData> & { structuralType?: StructuralType } = {}): this {
    const union = createUnionNode(`union-${this.next++}`);
    this.nodes.push(union);
    this.unions.set(`${left}+${right}`, union.id);
    for (const [name, side] of [[left, 'union-left'], [right, 'union-right']] as const) {
      const link = createPartnerLink(`edge-${this.next++}`, this.id(name), union.id, side);
      this.links.push({ ...link, data: { ...link.data, ...data } });
    }
    return this;
  }

  children(left: string, right: string, names: readonly string[], kind?: FiliationKind): this {
    const union = this.unions.get(`${left}+${right}`);
    if (!union) throw new Error(`${left} and ${right} are not a couple in the draft`);
    for (const name of names) {
      const link = createFiliationLink(`edge-${this.next++}`, union, 'union', this.id(name));
      this.links.push(kind ? { ...link, data: { ...link.data, filiationKind: kind } } : link);
    }
    return this;
  }

  twins(a: string, b: string, kind: 'jumeaux' | 'jumeaux-mono'): this {
    this.links.push({
      id: `edge-${this.next++}`,
      source: this.id(a),
      target: this.id(b),
      sourceHandle: 'top',
      targetHandle: 'top',
      type: 'relation',
      data: defaultLinkData(kind),
    } as Link);
    return this;
  }

  /** An emotional or abuse link; a direction is from a towards b. */
  bond(a: string, b: string, quality: EmotionalType, direction: Direction = ''): this {
    const sameRow = this.generation.get(a) === this.generation.get(b);
    const [upper, lower] = (this.generation.get(a) ?? 0) <= (this.generation.get(b) ?? 0) ? [a, b] : [b, a];
    const [source, target] = sameRow ? [a, b] : [upper, lower];
    const written = source === a ? direction : direction === 'aToB' ? 'bToA' : direction === 'bToA' ? 'aToB' : direction;
    this.links.push({
      id: `edge-${this.next++}`,
      source: this.id(source),
      target: this.id(target),
      sourceHandle: sameRow ? 'right' : 'bottom',
      targetHandle: sameRow ? 'left' : 'top',
      type: 'relation',
      data: { ...defaultLinkData('normal'), emotionalType: quality, direction: written },
    } as Link);
    return this;
  }

  document(): GenogramDocument {
    return { nodes: [...this.nodes], edges: [...this.links], nextId: this.next };
  }
}

/**
 * Two divorces, a remarriage and a free union; the index patient's half-siblings on both sides; three households.
 *
 *   Gérard ═ Monique           Albert ═ Yvette               Lucien ═ Simone
 *      ┌────┴────┐                ┌───┴───┐                      │
 *   Hélène ═ Marc  Pierre ═/═ Claire  Olivier     Pierre ═ Nathalie    Claire ─ Didier
 *      ┌──┴──┐          ┌──┴──┐                       ┌──┴──┐              │
 *     Tom   Zoé      Lucas   Léa                    Hugo   Inès          Jade
 *                      ║ ═ Sarah → Noé     [Pierre, Nathalie, Hugo, Inès]  [Claire, Didier, Léa, Jade]
 *   Pierre ≈ Claire (conflict)  Didier → Léa (psychological abuse)  Lucas ≈ Hugo (cut off)  Léa ≈ Inès (close)
 */
export function blendedFamily(): GenogramDocument {
  const f = new FamilyDraft('Laurent');
  f.person('Lucas', 'homme', 0, { born: '1988-04-02', patient: true, household: 'Foyer de Lucas' })
    .person('Gérard', 'homme', -2, { born: '1935', died: '2010' })
    .person('Monique', 'femme', -2, { born: '1938' })
    .person('Albert', 'homme', -2, { born: '1932', died: '1999' })
    .person('Yvette', 'femme', -2, { born: '1936', died: '2015' })
    .person('Lucien', 'homme', -2, { born: '1940' })
    .person('Simone', 'femme', -2, { born: '1942' })
    .person('Hélène', 'femme', -1, { born: '1958' })
    .person('Marc', 'homme', -1, { born: '1955' })
    .person('Pierre', 'homme', -1, { born: '1960', household: 'Foyer Pierre' })
    .person('Claire', 'femme', -1, { born: '1962', household: 'Foyer Claire' })
    .person('Olivier', 'homme', -1, { born: '1965' })
    .person('Nathalie', 'femme', -1, { born: '1970', household: 'Foyer Pierre' })
    .person('Didier', 'homme', -1, { born: '1963', household: 'Foyer Claire' })
    .person('Tom', 'homme', 0, { born: '1984' })
    .person('Zoé', 'femme', 0, { born: '1987' })
    .person('Léa', 'femme', 0, { born: '1991-09-12', household: 'Foyer Claire' })
    .person('Hugo', 'homme', 0, { born: '2000-01-20', household: 'Foyer Pierre' })
    .person('Inès', 'femme', 0, { born: '2003-06-30', household: 'Foyer Pierre' })
    .person('Jade', 'femme', 0, { born: '1999-03-03', household: 'Foyer Claire' })
    .person('Sarah', 'femme', 0, { born: '1989', household: 'Foyer de Lucas' })
    .person('Noé', 'homme', 1, { born: '2016', household: 'Foyer de Lucas' })
    .couple('Gérard', 'Monique', { structuralType: 'mariage', dateUnion: '1957' })
    .couple('Albert', 'Yvette', { structuralType: 'mariage', dateUnion: '1958' })
    .couple('Lucien', 'Simone', { structuralType: 'mariage', dateUnion: '1967' })
    .children('Gérard', 'Monique', ['Hélène', 'Pierre'])
    .children('Albert', 'Yvette', ['Claire', 'Olivier'])
    .children('Lucien', 'Simone', ['Nathalie'])
    .couple('Hélène', 'Marc', { structuralType: 'mariage', dateUnion: '1982' })
    .children('Hélène', 'Marc', ['Tom', 'Zoé'])
    .couple('Pierre', 'Claire', { structuralType: 'divorce', dateUnion: '1986-06-14', dateDivorce: '1995-02-01' })
    .children('Pierre', 'Claire', ['Lucas', 'Léa'])
    .couple('Pierre', 'Nathalie', { structuralType: 'mariage', dateUnion: '1998-09-05' })
    .children('Pierre', 'Nathalie', ['Hugo', 'Inès'])
    .couple('Claire', 'Didier', { structuralType: 'union-libre', dateDebut: '1997' })
    .children('Claire', 'Didier', ['Jade'])
    .couple('Lucas', 'Sarah', { structuralType: 'mariage', dateUnion: '2014' })
    .children('Lucas', 'Sarah', ['Noé'])
    .bond('Pierre', 'Claire', 'conflictuelle')
    .bond('Didier', 'Léa', 'violence-psychologique', 'aToB')
    .bond('Lucas', 'Hugo', 'rompue')
    .bond('Léa', 'Inès', 'proche')
    .bond('Lucas', 'Pierre', 'distante');
  return f.document();
}

/**
 * Two families joined by two marriages, then a marriage between first cousins; identical twins in one generation
 * and fraternal twins in the next; losses and a pregnancy.
 *
 *        Ahmed ═ Fatima                         Youssef ═ Aïcha
 *     ┌─────┬────┴──────┐                     ┌─────┴─────┐
 *   Karim  Samir ═ Houria  Leïla ═════════════ Rachid    Nadia
 *     ║      ┌───┴───┐            │                        ║
 *     ╚══════════════════════════════════════════════ Karim ═ Nadia
 *          Mehdi    Sara         Omar              ┌─────┬──┴──┬──────┐
 *                    ║                           Amine  Yasmine Sofiane∧Bilal (identical)
 *                    ╚═══ Amine ═ Sara (first cousins)    Yasmine ═/═ Julien → Léo
 *                           ┌───┬────┴───┬──────────┐
 *                         Adam∧Lina   miscarriage   pregnancy        [Amine, Sara, Adam, Lina]
 *   Karim → Amine (physical violence)  Samir ≈ Karim (conflict)  Nadia ≈ Fatima (fused)  Amine ≈ Yasmine (close)
 */
export function cousinMarriageFamily(): GenogramDocument {
  const f = new FamilyDraft('Benali');
  f.person('Amine', 'homme', 0, { born: '1984-02-11', patient: true, household: 'Foyer Amine' })
    .person('Ahmed', 'homme', -2, { born: '1930', died: '2001' })
    .person('Fatima', 'femme', -2, { born: '1934' })
    .person('Youssef', 'homme', -2, { born: '1928', died: '1990' })
    .person('Aïcha', 'femme', -2, { born: '1931', died: '2012' })
    .person('Karim', 'homme', -1, { born: '1955' })
    .person('Samir', 'homme', -1, { born: '1957' })
    .person('Leïla', 'femme', -1, { born: '1961' })
    .person('Houria', 'femme', -1, { born: '1959' })
    .person('Rachid', 'homme', -1, { born: '1956' })
    .person('Nadia', 'femme', -1, { born: '1958' })
    .person('Yasmine', 'femme', 0, { born: '1986' })
    .person('Sofiane', 'homme', 0, { born: '1990-07-07' })
    .person('Bilal', 'homme', 0, { born: '1990-07-07' })
    .person('Mehdi', 'homme', 0, { born: '1982' })
    .person('Sara', 'femme', 0, { born: '1985', household: 'Foyer Amine' })
    .person('Omar', 'homme', 0, { born: '1988' })
    .person('Julien', 'homme', 0, { born: '1983' })
    .person('Léo', 'homme', 1, { born: '2010' })
    .person('Adam', 'homme', 1, { born: '2012-05-01', household: 'Foyer Amine' })
    .person('Lina', 'femme', 1, { born: '2012-05-01', household: 'Foyer Amine' })
    .person('fausse-couche', '', 1, { born: '2015', lifeSymbol: 'fausse-couche' })
    .person('grossesse', '', 1, { lifeSymbol: 'grossesse' })
    .couple('Ahmed', 'Fatima', { structuralType: 'mariage', dateUnion: '1953' })
    .couple('Youssef', 'Aïcha', { structuralType: 'mariage', dateUnion: '1952' })
    .children('Ahmed', 'Fatima', ['Karim', 'Samir', 'Leïla'])
    .children('Youssef', 'Aïcha', ['Rachid', 'Nadia'])
    .couple('Karim', 'Nadia', { structuralType: 'mariage', dateUnion: '1982' })
    .couple('Samir', 'Houria', { structuralType: 'mariage', dateUnion: '1980' })
    .couple('Rachid', 'Leïla', { structuralType: 'mariage', dateUnion: '1985' })
    .children('Karim', 'Nadia', ['Amine', 'Yasmine', 'Sofiane', 'Bilal'])
    .children('Samir', 'Houria', ['Mehdi', 'Sara'])
    .children('Rachid', 'Leïla', ['Omar'])
    .twins('Sofiane', 'Bilal', 'jumeaux-mono')
    .couple('Amine', 'Sara', { structuralType: 'mariage', dateUnion: '2009' })
    .children('Amine', 'Sara', ['Adam', 'Lina', 'fausse-couche', 'grossesse'])
    .twins('Adam', 'Lina', 'jumeaux')
    .couple('Julien', 'Yasmine', { structuralType: 'divorce', dateUnion: '2008', dateDivorce: '2014' })
    .children('Julien', 'Yasmine', ['Léo'])
    .bond('Karim', 'Amine', 'violence-physique', 'aToB')
    .bond('Samir', 'Karim', 'conflictuelle')
    .bond('Nadia', 'Fatima', 'fusionnelle')
    .bond('Amine', 'Yasmine', 'proche');
  return f.document();
}

/**
 * A mother divorced, then separated from a violent partner; the index patient placed with a foster family; an
 * adoption in the mother's sibship.
 *
 *                         Roger ═ Denise
 *                ┌──────────────┼──────────────────┐
 *   Franck ═/═ Sylvie ─/─ Thierry     Bernard ═ Sandrine      Martine ─ Yann
 *       │         ┌─────┼─────┐           ┌──┴──┐                  │
 *     Kevin    Jessica Dylan Enzo ┄┄┐   Lucie  Théa (adopted)     Manon
 *                                   ┊ placed with  Jacques ═ Brigitte → Pauline, Maxime
 *   [Jacques, Brigitte, Pauline, Maxime, Enzo]   Thierry → Sylvie (physical violence)  Thierry → Jessica (neglect)
 *   Enzo ≈ Sylvie (cut off, repaired)  Kevin ≈ Dylan (conflict)  Enzo ≈ Pauline, Brigitte ≈ Enzo (close)
 */
export function fosterCareFamily(): GenogramDocument {
  const f = new FamilyDraft('Garnier');
  f.person('Enzo', 'homme', 0, { born: '2010-10-10', patient: true, household: "Famille d'accueil" })
    .person('Roger', 'homme', -2, { born: '1945', died: '2018' })
    .person('Denise', 'femme', -2, { born: '1948' })
    .person('Sylvie', 'femme', -1, { born: '1972' })
    .person('Franck', 'homme', -1, { born: '1968' })
    .person('Thierry', 'homme', -1, { born: '1970' })
    .person('Bernard', 'homme', -1, { born: '1974' })
    .person('Sandrine', 'femme', -1, { born: '1976' })
    .person('Martine', 'femme', -1, { born: '1978' })
    .person('Kevin', 'homme', 0, { born: '1992' })
    .person('Jessica', 'femme', 0, { born: '1998' })
    .person('Dylan', 'homme', 0, { born: '2001' })
    .person('Lucie', 'femme', 0, { born: '2003' })
    .person('Théa', 'femme', 0, { born: '2006' })
    .person('Manon', 'femme', 0, { born: '2008' })
    .person('Jacques', 'homme', -1, { born: '1965', household: "Famille d'accueil" })
    .person('Brigitte', 'femme', -1, { born: '1967', household: "Famille d'accueil" })
    .person('Pauline', 'femme', 0, { born: '1996', household: "Famille d'accueil" })
    .person('Maxime', 'homme', 0, { born: '1999', household: "Famille d'accueil" })
    .couple('Roger', 'Denise', { structuralType: 'mariage', dateUnion: '1970' })
    .children('Roger', 'Denise', ['Sylvie', 'Bernard', 'Martine'])
    .couple('Franck', 'Sylvie', { structuralType: 'divorce', dateUnion: '1991', dateDivorce: '1994' })
    .children('Franck', 'Sylvie', ['Kevin'])
    .couple('Sylvie', 'Thierry', { structuralType: 'separation', dateDebut: '1996', dateFin: '2012' })
    .children('Sylvie', 'Thierry', ['Jessica', 'Dylan', 'Enzo'])
    .couple('Bernard', 'Sandrine', { structuralType: 'mariage', dateUnion: '2000' })
    .children('Bernard', 'Sandrine', ['Lucie'])
    .children('Bernard', 'Sandrine', ['Théa'], 'adoption')
    .person('Yann', 'homme', -1, { born: '1977' })
    .couple('Martine', 'Yann', { structuralType: 'union-libre', dateDebut: '2006' })
    .children('Martine', 'Yann', ['Manon'])
    .couple('Jacques', 'Brigitte', { structuralType: 'mariage', dateUnion: '1994' })
    .children('Jacques', 'Brigitte', ['Pauline', 'Maxime'])
    .children('Jacques', 'Brigitte', ['Enzo'], 'placement')
    .bond('Thierry', 'Sylvie', 'violence-physique', 'aToB')
    .bond('Thierry', 'Jessica', 'negligence', 'aToB')
    .bond('Enzo', 'Sylvie', 'rompue-reparee')
    .bond('Kevin', 'Dylan', 'conflictuelle')
    .bond('Enzo', 'Pauline', 'proche')
    .bond('Brigitte', 'Enzo', 'proche');
  return f.document();
}

export const CLINICAL_FIXTURES: readonly { readonly name: string; readonly build: () => GenogramDocument }[] = [
  { name: 'blended-family', build: blendedFamily },
  { name: 'cousin-marriage-family', build: cousinMarriageFamily },
  { name: 'foster-care-family', build: fosterCareFamily },
];
