/**
 * A tiny builder of layout inputs for the layout's own tests: persons, unions and the three link roles, with ids
 * chosen by the test so that expected orders read plainly.
 */
import type { LayoutLink, LayoutNode, LayoutPoint } from './graph.ts';

export interface TestPerson extends LayoutNode {
  readonly data: {
    readonly metadata: {
      readonly isPatient: boolean;
      readonly pinned: boolean;
      readonly identity: { readonly birthDate: string };
    };
  };
}

export function person(
  id: string,
  options: { patient?: boolean; pinned?: boolean; born?: string; at?: LayoutPoint } = {},
): TestPerson {
  return {
    id,
    type: 'genogram',
    position: options.at ?? { x: 0, y: 0 },
    data: {
      metadata: {
        isPatient: options.patient ?? false,
        pinned: options.pinned ?? false,
        identity: { birthDate: options.born ?? '' },
      },
    },
  };
}

export function union(id: string, at: LayoutPoint = { x: 0, y: 0 }): LayoutNode {
  return { id, type: 'union', position: at, data: {} };
}

export interface TestLinkData {
  structuralType: string;
  dateUnion?: string;
  dateSeparation?: string;
  dateDivorce?: string;
  eventLabel?: string;
  timeline?: { date: string; description: string }[];
}

export interface TestLink extends LayoutLink {
  readonly data: TestLinkData;
}

/** Partner link from a person to the given side of a union. */
export function partner(
  id: string,
  source: string,
  target: string,
  side: 'left' | 'right',
  data: Partial<TestLinkData> = {},
): TestLink {
  return {
    id,
    source,
    target,
    sourceHandle: side === 'left' ? 'right' : 'left',
    targetHandle: side === 'left' ? 'union-left' : 'union-right',
    type: 'relation',
    data: { structuralType: 'mariage', ...data },
  } as TestLink;
}

/** Filiation link from a union (or a single parent) to a child. */
export function child(id: string, source: string, target: string, fromPerson = false): TestLink {
  return {
    id,
    source,
    target,
    sourceHandle: fromPerson ? 'bottom' : 'union-children',
    targetHandle: 'top',
    type: 'relation',
    data: { structuralType: 'filiation' },
  } as TestLink;
}

/** Direct link between two persons (emotional, sibling, twin). */
export function direct(id: string, source: string, target: string, structuralType = 'normal'): TestLink {
  return {
    id,
    source,
    target,
    sourceHandle: 'right',
    targetHandle: 'left',
    type: 'relation',
    data: { structuralType },
  } as TestLink;
}
