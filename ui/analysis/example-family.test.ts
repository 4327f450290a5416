import { describe, expect, it } from 'vitest';
import { deepFreeze } from '../model/freeze.ts';
import type { GenogramDocument, PersonNode } from '../model/types.ts';
import { computeAnalysis } from './analysis.ts';
import { anonymiseDocument } from './anonymise.ts';
import { collectEvents } from './event-timeline.ts';
import { buildExampleFamily } from './example-family.ts';
import { decorateKinship, incestMark, kinship, unionKinship } from './kinship.ts';
import { findLayers } from './layers.ts';

const example: GenogramDocument = deepFreeze(buildExampleFamily());
const { nodes, edges } = example;

function idOf(firstName: string): string {
  const person = nodes.find((n): n is PersonNode => n.type === 'genogram' && n.data.metadata.identity.firstName === firstName);
  if (!person) throw new Error(firstName);
  return person.id;
}

function coupleUnion(a: string, b: string): string {
  const [idA, idB] = [idOf(a), idOf(b)];
  const link = edges.find(
    (l) => l.source === idA && edges.some((other) => other.source === idB && other.target === l.target && other.targetHandle?.startsWith('union-')),
  );
  if (!link) throw new Error(`${a} & ${b}`);
  return link.target;
}

describe('the example family', () => {
  it('holds its 32 persons with Camille as index patient', () => {
    const persons = nodes.filter((n): n is PersonNode => n.type === 'genogram');
    expect(persons).toHaveLength(32);
    expect(persons.filter((p) => p.data.metadata.isPatient).map((p) => p.data.metadata.identity.firstName)).toEqual(['Camille']);
  });

  it('marks the union of Théo and Zoé as consanguineous between first cousins', () => {
    const union = coupleUnion('Théo', 'Zoé');
    expect(unionKinship(union, nodes, edges)).toMatchObject({ related: true, kind: 'collaterale', degree: 'cousins germains' });
    const partnerLinks = decorateKinship(nodes, edges).filter((l) => l.target === union);
    expect(partnerLinks).toHaveLength(2);
    for (const link of partnerLinks) {
      expect(link.data).toMatchObject({ consanguineous: true, consanguinityDegree: 'cousins germains' });
    }
  });

  it('marks the sexual violence of Yann on his daughter Zoé as incest between parent and child', () => {
    const [yann, zoe] = [idOf('Yann'), idOf('Zoé')];
    const link = edges.find((l) => l.data.emotionalType === 'violence-sexuelle');
    expect(link).toBeDefined();
    expect([link!.source, link!.target]).toEqual([yann, zoe]);
    expect(link!.data.direction).toBe('aToB');
    expect(incestMark(link!, nodes, edges)).toEqual({ incest: true, degree: 'parent × enfant' });
    const decorated = decorateKinship(nodes, edges).find((l) => l.id === link!.id);
    expect(decorated?.data).toMatchObject({ incest: true, incestDegree: 'parent × enfant' });
  });

  it('counts the adopted child Iris as kin of her brother Noa', () => {
    expect(kinship(idOf('Iris'), idOf('Noa'), nodes, edges).degree).toBe('frère/sœur');
  });

  it('reads substance abuse over two generations: Paul, then Jean and Marc', () => {
    const { schemas } = computeAnalysis(nodes, edges);
    const addiction = schemas.find((s) => s.cle === 'addiction');
    expect(addiction).toEqual({
      cle: 'addiction',
      texte: 'Abus de substances sur 2 générations',
      detail: 'Paul (G-2) → Jean (G-1) → Marc (G-1)',
      noeuds: [idOf('Paul'), idOf('Jean'), idOf('Marc')],
    });
  });

  it('gives the other readings of the panel without touching the document', () => {
    const result = computeAnalysis(nodes, edges);
    expect(result.liensMarquants.map((b) => b.texte)).toEqual(
      expect.arrayContaining([
        'Divorce : Jean et Sylvie',
        'Séparation : Anne et Yann',
        'Lien rompu : Jean ⇸ Éric',
        'Violence sexuelle : Yann → Zoé',
        'Violence physique : Hugo ↔ Sasha',
      ]),
    );
    // The perinatal entries are neither counted nor missing.
    const perinatal = nodes.filter((n) => n.type === 'genogram' && n.data.metadata.identity.lifeSymbol !== '').map((n) => n.id);
    expect(perinatal).toHaveLength(4);
    for (const list of [...result.compteurs, ...result.manques]) {
      for (const id of perinatal) expect(list.noeuds).not.toContain(id);
    }
  });

  it("offers Alex's parents as a foldable branch", () => {
    const layers = findLayers(nodes, edges, idOf('Camille'));
    const alex = layers.find((layer) => layer.attacheId === idOf('Alex'));
    expect(alex).toMatchObject({ nom: 'Alex Exemple', nbPersonnes: 2 });
  });

  it('numbers Camille P1 in codes mode and lists the timeline from the oldest date', () => {
    const shown = anonymiseDocument(nodes, edges, 'codes').nodes.find((n) => n.id === 'patient') as PersonNode;
    expect(shown.data.metadata.identity.firstName).toBe('P1');
    const events = collectEvents(nodes, edges);
    expect(events[0]).toMatchObject({ cle: `p:${idOf('Paul')}:naissance`, date: '1928-04-12' });
    expect(events.filter((e) => e.categorie === 'divorce')).toHaveLength(1);
  });
});
