// Tiny builders for drawing tests and the sample family: placed persons, unions and links as plain records.

import type { LinkDataView, LinkView, NodeView, PersonMetadataView, IdentityView } from './types.ts';

export function person(
  id: string,
  x: number,
  y: number,
  identity: IdentityView = {},
  metadata: Omit<PersonMetadataView, 'identity'> = {},
): NodeView {
  return {
    id,
    type: 'genogram',
    position: { x, y },
    data: {
      metadata: {
        isPatient: false,
        pinned: false,
        household: '',
        timeline: [],
        ...metadata,
        identity: {
          firstName: '',
          lastName: '',
          birthDate: '',
          deathDate: '',
          manualAge: '',
          gender: '',
          genderHistory: '',
          isDeceased: false,
          lifeSymbol: '',
          clinical: [],
          ...identity,
        },
      },
    },
  };
}

export function union(id: string, x: number, y: number): NodeView {
  return { id, type: 'union', position: { x, y }, data: {} };
}

/** A partner link from a person to one side of a union (handle `right` for the left side, `left` for the right). */
export function partnerLink(id: string, personId: string, unionId: string, side: 'union-left' | 'union-right', data: LinkDataView = {}): LinkView {
  return {
    id,
    source: personId,
    target: unionId,
    sourceHandle: side === 'union-left' ? 'right' : 'left',
    targetHandle: side,
    type: 'relation',
    data: { structuralType: 'mariage', emotionalType: 'normale', ...data },
  };
}

export function childLink(id: string, sourceId: string, childId: string, data: LinkDataView = {}, fromPerson = false): LinkView {
  return {
    id,
    source: sourceId,
    target: childId,
    sourceHandle: fromPerson ? 'bottom' : 'union-children',
    targetHandle: 'top',
    type: 'relation',
    data: { structuralType: 'filiation', emotionalType: 'normale', ...data },
  };
}

export function directLink(
  id: string,
  sourceId: string,
  targetId: string,
  data: LinkDataView = {},
  handles: [string, string] = ['right', 'left'],
): LinkView {
  return {
    id,
    source: sourceId,
    target: targetId,
    sourceHandle: handles[0],
    targetHandle: handles[1],
    type: 'relation',
    data: { structuralType: 'normal', emotionalType: 'normale', ...data },
  };
}
