/**
 * A small harness for the analysis tests: a family is written with the verbs of a genogram (a person, a couple, a
 * child of a couple, a bond between two persons) and ids chosen by the test, so that expected results read plainly.
 * Records come from the model's factories; `frozen()` deep-freezes the document so that any mutation throws.
 */
import {
  createFiliationLink,
  createPartnerLink,
  createPersonNode,
  createUnionNode,
  defaultLinkData,
} from '../model/factories.ts';
import { deepFreeze } from '../model/freeze.ts';
import type {
  GenogramNode,
  Identity,
  Link,
  LinkData,
  NodeId,
  PersonMetadata,
  PersonNode,
  StructuralType,
} from '../model/types.ts';

export interface PersonFields extends Partial<Omit<Identity, 'clinical'>> {
  readonly clinical?: Identity['clinical'];
  readonly patient?: boolean;
  readonly household?: string;
  readonly clinicalNotes?: string;
  readonly timeline?: PersonMetadata['timeline'];
}

export class TestFamily {
  readonly nodes: GenogramNode[] = [];
  readonly links: Link[] = [];
  private linkNumber = 0;

  private nextLinkId(): string {
    this.linkNumber += 1;
    return `edge-${this.linkNumber}`;
  }

  person(id: NodeId, fields: PersonFields = {}): this {
    const base = createPersonNode(id);
    const { patient, household, clinicalNotes, timeline, ...identity } = fields;
    const node: PersonNode = {
      ...base,
      data: {
        metadata: {
          ...base.data.metadata,
          identity: { ...base.data.metadata.identity, ...identity },
          isPatient: patient ?? false,
          household: household ?? '',
          clinicalNotes: clinicalNotes ?? '',
          timeline: timeline ?? [],
        },
      },
    };
    this.nodes.push(node);
    return this;
  }

  /**
   * A union between the given partners (left first). Couple fields go on both partner links; `left` and `right`
   * set fields on one half only, for disagreements.
   */
  couple(
    unionId: NodeId,
    partners: readonly NodeId[],
    fields: Partial<LinkData> = {},
    halves: { left?: Partial<LinkData>; right?: Partial<LinkData> } = {},
  ): this {
    this.nodes.push(createUnionNode(unionId));
    partners.forEach((partner, index) => {
      const side = index === 0 ? 'union-left' : 'union-right';
      const link = createPartnerLink(this.nextLinkId(), partner, unionId, side);
      const half = index === 0 ? halves.left : halves.right;
      this.links.push({ ...link, data: { ...link.data, ...fields, ...half } });
    });
    return this;
  }

  /** Filiation links from a union (or a single parent person) to each child. */
  children(source: NodeId, childIds: readonly NodeId[], fields: Partial<LinkData> = {}): this {
    const sourceKind = this.nodes.find((node) => node.id === source)?.type === 'union' ? 'union' : 'person';
    for (const child of childIds) {
      const link = createFiliationLink(this.nextLinkId(), source, sourceKind, child);
      this.links.push({ ...link, data: { ...link.data, ...fields } });
    }
    return this;
  }

  /** A direct link between two persons. */
  bond(source: NodeId, target: NodeId, fields: Partial<LinkData> = {}, type: StructuralType = 'normal'): this {
    this.links.push({
      id: this.nextLinkId(),
      source,
      target,
      sourceHandle: 'bottom',
      targetHandle: 'top',
      type: 'relation',
      data: { ...defaultLinkData(type), ...fields },
    });
    return this;
  }

  link(id: string): Link {
    const found = this.links.find((link) => link.id === id);
    if (!found) throw new Error(`no link ${id}`);
    return found;
  }

  lastLink(): Link {
    return this.links[this.links.length - 1];
  }

  /** The document, deep-frozen. */
  frozen(): { readonly nodes: readonly GenogramNode[]; readonly links: readonly Link[] } {
    return deepFreeze({ nodes: [...this.nodes], links: [...this.links] });
  }
}

export function family(): TestFamily {
  return new TestFamily();
}
