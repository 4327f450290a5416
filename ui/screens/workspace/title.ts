// The name the workspace shows for its record: in the header, in the canvas region's label and on documents.
import { anonymisedNames, isAnonymising, personNumbering, type AnonymisationMode } from '../../analysis/index.ts';
import { ageText, todayLocal } from '../../core/age.ts';
import { translate } from '../../i18n/index.ts';
import { isPersonNode, type GenogramNode, type PersonNode } from '../../model/index.ts';
import type { WorkspaceRecord, WorkspaceTitle } from './contracts.ts';

function indexPatient(nodes: readonly GenogramNode[]): PersonNode | undefined {
  return nodes.find((node): node is PersonNode => isPersonNode(node) && node.data.metadata.isPatient === true);
}

/** The identity that names the record: the index patient's, each field falling back to the record's own. */
export function recordIdentity(
  nodes: readonly GenogramNode[],
  record: Pick<WorkspaceRecord, 'firstName' | 'lastName' | 'birthDate'>,
): { firstName: string; lastName: string; birthDate: string } {
  const patient = indexPatient(nodes);
  if (!patient) return { firstName: record.firstName ?? '', lastName: record.lastName ?? '', birthDate: record.birthDate ?? '' };
  const identity = patient.data.metadata.identity;
  return { firstName: identity.firstName ?? '', lastName: identity.lastName ?? '', birthDate: identity.birthDate ?? '' };
}

export function workspaceTitle(
  nodes: readonly GenogramNode[],
  record: Pick<WorkspaceRecord, 'firstName' | 'lastName' | 'birthDate'>,
  mode: AnonymisationMode,
  now: Date,
): WorkspaceTitle {
  const patient = indexPatient(nodes);
  const real = recordIdentity(nodes, record);
  let name: string;
  let named: boolean;
  if (isAnonymising(mode)) {
    const replaced = patient ? anonymisedNames(patient.data.metadata.identity, mode, personNumbering(nodes).get(patient.id) ?? 1) : undefined;
    const text = replaced ? `${replaced.firstName} ${replaced.lastName}`.trim() : '';
    name = text || translate('canevas.dossier.anonyme');
    named = text !== '';
  } else {
    const text = `${real.firstName} ${real.lastName}`.trim();
    name = text || translate('canevas.dossier.sansNom');
    named = text !== '';
  }
  const age = real.birthDate ? ageText(real.birthDate, null, null, todayLocal(now)) : null;
  return {
    name,
    named,
    ageText: age === null ? '' : translate('accueil.dossiers.age', { age }),
    realFirstName: real.firstName,
    realLastName: real.lastName,
  };
}
