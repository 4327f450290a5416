// Random editing sessions from a new record: every document on the way keeps the rules, no input is ever changed
// (the documents are frozen), and replaying the same session gives the same ids.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { applyBuilderResult, removeLinks, removeNodes } from './document.ts';
import { isPersonNode } from './document-queries.ts';
import { createDocument } from './factories.ts';
import { attachAsChild } from './filiation.ts';
import { deepFreeze } from './freeze.ts';
import { linkHalfSiblings } from './half-siblings.ts';
import { invariantViolations } from './invariants.ts';
import { linkAsCouple, linkPersons } from './person-links.ts';
import { EditRefusal } from './refusal.ts';
import { addRelative, relativeGuard } from './relatives.ts';
import { EMOTIONAL_TYPES, RELATIVE_KINDS, type GenogramDocument, type IdCounter } from './types.ts';

const index = fc.nat({ max: 40 });
const step = fc.oneof(
  { weight: 6, arbitrary: fc.record({ op: fc.constant('relative' as const), kind: fc.constantFrom(...RELATIVE_KINDS), who: index, pick: index }) },
  {
    weight: 2,
    arbitrary: fc.record({
      op: fc.constant('link' as const),
      a: index,
      b: index,
      quality: fc.option(fc.constantFrom(...EMOTIONAL_TYPES), { nil: undefined }),
      type: fc.constantFrom('normal', 'jumeaux', 'jumeaux-mono', 'germain'),
    }),
  },
  { weight: 2, arbitrary: fc.record({ op: fc.constant('couple' as const), a: index, b: index }) },
  { weight: 3, arbitrary: fc.record({ op: fc.constant('attach' as const), a: index, b: index, pick: index }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constant('halfSiblings' as const) }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constant('move' as const), who: index, x: fc.integer({ min: -500, max: 500 }) }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constant('removePerson' as const), who: index }) },
  { weight: 1, arbitrary: fc.record({ op: fc.constant('removeLink' as const), which: index }) },
);
type Step = typeof step extends fc.Arbitrary<infer T> ? T : never;

function apply(doc: GenogramDocument, s: Step): GenogramDocument {
  const persons = doc.nodes.filter(isPersonNode);
  const nth = (i: number) => persons[i % persons.length]?.id ?? 'patient';
  const counter: IdCounter = { value: doc.nextId };
  switch (s.op) {
    case 'relative': {
      const who = nth(s.who);
      const guard = relativeGuard(s.kind, who, doc.nodes, doc.edges);
      const options = guard.choices?.options ?? [];
      const choice = options.length > 0 && s.pick % 3 !== 0 ? { [guard.choices!.key]: options[s.pick % options.length].id } : {};
      return applyBuilderResult(doc, addRelative(s.kind, who, { lastName: 'X', ...choice }, doc.nodes, doc.edges, counter), counter);
    }
    case 'link':
      return applyBuilderResult(doc, linkPersons(nth(s.a), nth(s.b), s.quality, doc.nodes, doc.edges, counter, s.type as 'normal'), counter);
    case 'couple':
      return applyBuilderResult(doc, linkAsCouple(nth(s.a), nth(s.b), doc.nodes, doc.edges, counter), counter);
    case 'attach': {
      const parent = nth(s.a);
      const guard = relativeGuard('enfant', parent, doc.nodes, doc.edges);
      const options = guard.choices?.options ?? [];
      const unionId = options.length > 0 && s.pick % 3 !== 0 ? options[s.pick % options.length].id : undefined;
      return applyBuilderResult(doc, attachAsChild(parent, nth(s.b), { unionId }, doc.nodes, doc.edges, counter), counter);
    }
    case 'halfSiblings': {
      const result = linkHalfSiblings(doc.nodes, doc.edges, counter);
      return applyBuilderResult(doc, { newEdges: result.newEdges, removedEdgeIds: result.retirees }, counter);
    }
    case 'move': {
      const who = nth(s.who);
      return { ...doc, nodes: doc.nodes.map((n) => (n.id === who ? { ...n, position: { x: s.x, y: n.position.y } } : n)) };
    }
    case 'removePerson':
      return removeNodes(doc, [nth(s.who)]).document;
    case 'removeLink':
      return doc.edges.length === 0 ? doc : removeLinks(doc, [doc.edges[s.which % doc.edges.length].id]).document;
  }
}

/** Runs a session; refusals leave the document as it was. Returns every document on the way. */
function session(steps: readonly Step[]): GenogramDocument[] {
  let doc: GenogramDocument = deepFreeze(createDocument('Alice', 'Martin'));
  const trail = [doc];
  for (const s of steps) {
    try {
      doc = deepFreeze(apply(doc, s));
    } catch (error) {
      if (!(error instanceof EditRefusal)) throw error;
    }
    trail.push(doc);
  }
  return trail;
}

describe('builder sessions', () => {
  it('keep every document sound and never touch their inputs', () => {
    fc.assert(
      fc.property(fc.array(step, { maxLength: 40 }), (steps) => {
        for (const doc of session(steps)) expect(invariantViolations(doc)).toEqual([]);
      }),
      { numRuns: 300 },
    );
  });

  it('give the same ids for the same document and requests', () => {
    fc.assert(
      fc.property(fc.array(step, { maxLength: 30 }), (steps) => {
        expect(session(steps).at(-1)).toEqual(session(steps).at(-1));
      }),
      { numRuns: 100 },
    );
  });

  it('never lower the counter, and never reuse a number in one session', () => {
    fc.assert(
      fc.property(fc.array(step, { maxLength: 30 }), (steps) => {
        const trail = session(steps);
        const seen = new Map<string, string>();
        for (let i = 1; i < trail.length; i += 1) {
          expect(trail[i].nextId).toBeGreaterThanOrEqual(trail[i - 1].nextId);
          for (const record of [...trail[i].nodes, ...trail[i].edges]) {
            const number = /-(\d+)$/.exec(record.id)?.[1];
            if (number === undefined) continue;
            expect(seen.get(number) ?? record.id).toBe(record.id);
            seen.set(number, record.id);
          }
        }
      }),
      { numRuns: 100 },
    );
  });
});
