// The couple's fields live on both partner links of its union. When the two disagree (older documents, manual
// changes), entered data wins over a default, and a real conflict is reported for the analysis panel.
import { isPartnerLink } from './document-queries.ts';
import {
  RECONCILED_COUPLE_FIELDS,
  type CoupleDisagreement,
  type CoupleReconciliation,
  type Link,
  type LinkData,
  type NodeId,
  type ReconciledCoupleField,
} from './types.ts';

export const COUPLE_FIELD_DEFAULTS: Readonly<Record<ReconciledCoupleField, string>> = {
  structuralType: 'mariage',
  emotionalType: 'normale',
  consanguinity: 'auto',
  eventLabel: '',
  clinicalNotes: '',
  dateUnion: '',
  dateSeparation: '',
  dateDivorce: '',
};

function fieldValue(link: Link, field: ReconciledCoupleField): string {
  const value = (link.data as Partial<LinkData>)[field];
  return value === undefined || value === null ? COUPLE_FIELD_DEFAULTS[field] : String(value);
}

/** The two partner links of each union that has exactly two, as [left, right], in union order. */
function couplesOf(links: readonly Link[]): [unionId: NodeId, left: Link, right: Link][] {
  const byUnion = new Map<NodeId, Link[]>();
  for (const link of links) {
    if (!isPartnerLink(link)) continue;
    const list = byUnion.get(link.target);
    if (list) list.push(link);
    else byUnion.set(link.target, [link]);
  }
  const couples: [NodeId, Link, Link][] = [];
  for (const [unionId, pair] of byUnion) {
    if (pair.length !== 2) continue;
    const onRight = pair.filter((l) => l.targetHandle === 'union-right');
    const right = onRight.length === 1 ? onRight[0] : pair[1];
    const left = right === pair[0] ? pair[1] : pair[0];
    couples.push([unionId, left, right]);
  }
  return couples;
}

export function reconcileCoupleFields(links: readonly Link[]): CoupleReconciliation {
  const settled = new Map<NodeId, Partial<Record<ReconciledCoupleField, string>>>();
  const disagreements: CoupleDisagreement[] = [];
  for (const [unionId, left, right] of couplesOf(links)) {
    const fields: Partial<Record<ReconciledCoupleField, string>> = {};
    for (const field of RECONCILED_COUPLE_FIELDS) {
      const gauche = fieldValue(left, field);
      const droite = fieldValue(right, field);
      if (gauche === droite) continue;
      const fallback = COUPLE_FIELD_DEFAULTS[field];
      fields[field] = droite !== fallback ? droite : gauche;
      if (gauche !== fallback && droite !== fallback) {
        disagreements.push({ unionId, champ: field, gauche, droite, retenu: droite, noeuds: [unionId, left.source, right.source] });
      }
    }
    if (Object.keys(fields).length > 0) settled.set(unionId, fields);
  }
  return { settled, disagreements };
}

/**
 * Copies of the links where both partner links of each union carry the settled couple values; for drawing and export
 * only. Links that need nothing are kept by reference, and the very same array comes back when none changes.
 */
export function applyCoupleFields(links: readonly Link[]): readonly Link[] {
  const { settled } = reconcileCoupleFields(links);
  if (settled.size === 0) return links;
  let changed = false;
  const result = links.map((link) => {
    const fields = isPartnerLink(link) ? settled.get(link.target) : undefined;
    if (!fields) return link;
    const entries = Object.entries(fields) as [ReconciledCoupleField, string][];
    if (entries.every(([field, value]) => (link.data as Partial<LinkData>)[field] === value)) return link;
    changed = true;
    return { ...link, data: { ...link.data, ...fields } as LinkData };
  });
  return changed ? result : links;
}
