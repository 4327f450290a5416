import type { GenogramNode, LayoutOrderRecord, Link } from '../model/types.ts';

/**
 * A genogram as stored inside a record. The store keeps nodes and links as they are, looking inside only to find
 * the index patient; what was read back is normalised when the record is opened in the workspace.
 */
export interface GenogramContent {
  nodes: readonly GenogramNode[];
  edges: readonly Link[];
  nextId: number;
  ordreDisposition?: LayoutOrderRecord;
}

/** One patient record ("dossier") in plain form. */
export interface PatientRecord extends GenogramContent {
  id: string;
  firstName: string;
  lastName: string;
  birthDate: string;
  createdAt: string;
  updatedAt: string;
  exemple?: boolean;
  lastExportAt?: string;
}

/** A record as stored while the vault is on: everything but the id and the save date is inside `data`. */
export interface SealedRecord {
  id: string;
  updatedAt: string;
  vault: 1;
  iv: string;
  data: string;
}

export type StoredEntry = PatientRecord | SealedRecord;

/** What the home screen lists for one record. */
export type PatientSummary =
  | {
      id: string;
      firstName: string;
      lastName: string;
      birthDate: string;
      createdAt: string;
      updatedAt: string;
      exemple: boolean;
      illisible?: undefined;
    }
  | { id: string; illisible: true; updatedAt: string | undefined };

export interface IdentityFields {
  firstName: string;
  lastName: string;
  birthDate: string;
}
