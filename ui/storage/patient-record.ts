/** A genogram as stored inside a record; its nodes and links are kept as they are, without looking inside. */
export interface GenogramContent {
  nodes: unknown[];
  edges: unknown[];
  nextId: number;
  ordreDisposition?: unknown;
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
