// Storage benchmarks: one edit saved (sealed and stored) for a 500-person record, unlock against one bare PBKDF2
// derivation at the real cost, and validation of 8 MiB hostile files. Runs in Node with Web Crypto and an
// in-memory IndexedDB, so the save figure measures sealing and the store's own work, not a browser's disk.
import 'fake-indexeddb/auto';
import { IDBFactory } from 'fake-indexeddb';
import { createPatientNode, createPersonNode } from '../ui/model/factories.ts';
import type { GenogramNode } from '../ui/model/types.ts';
import { deriveKey, PBKDF2_ITERATIONS } from '../ui/storage/cipher.ts';
import { readDossierText } from '../ui/storage/dossier-reading.ts';
import { textOf, validateDossier } from '../ui/storage/dossier-validation.ts';
import { createPatient, savePatient } from '../ui/storage/patient-store.ts';
import type { PatientRecord } from '../ui/storage/patient-record.ts';
import { lockVault, setUpVault, unlockVault } from '../ui/storage/vault.ts';

const PASS = 'Banc-Essai-Stockage-2025';

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function timeMs(run: () => Promise<unknown> | unknown): Promise<number> {
  const start = performance.now();
  await run();
  return performance.now() - start;
}

function ms(value: number): string {
  return `${value.toFixed(2)} ms`;
}

function largeRecord(base: PatientRecord, persons: number): PatientRecord {
  const nodes: GenogramNode[] = [createPatientNode('Index', 'Patient', '1970')];
  for (let i = 2; i <= persons; i++) {
    nodes.push({
      ...createPersonNode(`node-${i}`, { firstName: `Prénom${i}`, lastName: `Nom${i}`, birthDate: `${1900 + (i % 100)}` }),
      position: { x: (i % 40) * 120, y: Math.floor(i / 40) * 230 },
    });
  }
  return { ...base, nodes, nextId: persons + 1 };
}

async function benchSave(lines: string[]): Promise<void> {
  const record = largeRecord(await createPatient('Index', 'Patient', '1970'), 500);
  let current = await savePatient(record);
  const times: number[] = [];
  for (let i = 0; i < 60; i++) {
    const nodes = current.nodes.map((node, index) =>
      index === 1 && node.type === 'genogram'
        ? { ...node, data: { metadata: { ...node.data.metadata, clinicalNotes: `note ${i}` } } }
        : node,
    );
    const edited = { ...current, nodes };
    times.push(await timeMs(async () => (current = await savePatient(edited))));
  }
  const bytes = JSON.stringify(current).length;
  lines.push(`storage: save one edit, 500 persons (${(bytes / 1024).toFixed(0)} KiB sealed): median ${ms(median(times.slice(10)))} (target < 20 ms)`);
}

async function benchUnlock(lines: string[]): Promise<void> {
  const salt = crypto.getRandomValues(new Uint8Array(16));
  const bare: number[] = [];
  const unlock: number[] = [];
  for (let i = 0; i < 5; i++) {
    bare.push(await timeMs(() => deriveKey(PASS, salt, PBKDF2_ITERATIONS)));
    lockVault();
    unlock.push(await timeMs(async () => {
      if (!(await unlockVault(PASS))) throw new Error('unlock failed');
    }));
  }
  const ratio = median(unlock) / median(bare);
  lines.push(
    `storage: unlock median ${ms(median(unlock))} vs bare PBKDF2 (600,000) median ${ms(median(bare))}: ratio ${ratio.toFixed(3)} (target <= 1.10)`,
  );
}

/** Hostile files of about 8 MiB, each aimed at one limit of the scan; every array stays within 50,000 elements. */
function hostileFiles(): [string, string][] {
  const target = 8 * 1024 * 1024;
  const fullArray = `[${'0,'.repeat(49_999)}0]`;
  const manyValues = `{"nodes":[],"edges":[],"x":[${Array.from({ length: Math.floor(target / fullArray.length) }, () => fullArray).join(',')}]}`;
  const smallArrays = `[${'[1],'.repeat(49_999)}[1]]`;
  const manySmallArrays = `{"nodes":[],"edges":[],"x":[${Array.from({ length: Math.floor(target / smallArrays.length) }, () => smallArrays).join(',')}]}`;
  const depth = 4_000;
  const padding = Array.from({ length: Math.floor((target - 2 * depth) / fullArray.length) }, () => fullArray).join(',');
  const deep = `{"nodes":[],"edges":[],"pad":[${padding}],"x":${'['.repeat(depth)}1${']'.repeat(depth)}}`;
  const member = Array.from({ length: 100 }, (_, k) => `"k${k}":1`).join(',');
  const wideObjects = `{"nodes":[],"edges":[],"x":[${Array.from({ length: Math.floor(target / (member.length + 3)) }, () => `{${member}}`).join(',')}]}`;
  const longTexts = `{"nodes":[],"edges":[],"x":[${Array.from({ length: Math.floor(target / 20_004) }, () => `"${'t'.repeat(20_000)}"`).join(',')}]}`;
  const nodes = `{"nodes":[${Array.from({ length: 2_000 }, (_, i) => `{"id":"node-${i}","type":"genogram","position":{"x":0,"y":0},"data":{"metadata":{"clinicalNotes":"${'n'.repeat(4_000)}"}}}`).join(',')}],"edges":[]}`;
  return [
    ['full arrays of numbers', manyValues],
    ['arrays of one-element arrays', manySmallArrays],
    ['4,000 levels deep beside full arrays', deep],
    ['objects of 100 members', wideObjects],
    ['texts of 20,000 characters', longTexts],
    ['2,000 persons with long notes', nodes],
  ];
}

async function benchValidation(lines: string[]): Promise<void> {
  for (const [label, text] of hostileFiles()) {
    const parsed = JSON.parse(text);
    const parse = median(await Promise.all([0, 1, 2].map(() => timeMs(() => JSON.parse(text)))));
    const times: number[] = [];
    let result: string | null = null;
    for (let i = 0; i < 7; i++) times.push(await timeMs(() => (result = validateDossier(parsed))));
    lines.push(
      `storage: validate ${(text.length / 1048576).toFixed(1)} MiB hostile file (${label}): median ${ms(median(times))}` +
        ` (+ JSON.parse ${ms(parse)}) -> ${result ?? 'accepted'} (target < 150 ms)`,
    );
  }
}

/** Hostile files aimed at the parser itself: what the raw-text scan refuses before any parsing. */
function parserHostileFiles(): [string, string][] {
  const target = 8 * 1024 * 1024;
  const values = `{"nodes":[],"edges":[],"x":[${'0,'.repeat(target / 2 - 40)}0]}`;
  const deep = `{"nodes":[],"edges":[],"x":${'['.repeat(target / 2)}${']'.repeat(target / 2)}}`;
  const deepObjects = `{"nodes":[],"edges":[],"x":${'{"a":'.repeat(target / 5)}1${'}'.repeat(target / 5)}}`;
  const proto = `{"nodes":[],"edges":[],"x":[${'{"a":1},'.repeat(target / 8 - 10)}{"__proto__":1}]}`;
  return [
    ['4 million numbers in one array', values],
    ['4 million nested arrays', deep],
    ['1.7 million nested objects', deepObjects],
    ['a million small objects, a reserved name at the end', proto],
  ];
}

/**
 * Reading a file as the import does (scan of the raw text, parse, validation, checksum): in the interface this runs
 * in a worker, and the interface thread only receives the answer (its structured clone, measured apart). Target:
 * every hostile file refused within 150 ms in all; a legitimate 8 MiB file accepted.
 */
async function benchReading(lines: string[]): Promise<void> {
  const files = [...parserHostileFiles(), ...hostileFiles()];
  for (const [label, text] of files) {
    const times: number[] = [];
    let reading: ReturnType<typeof readDossierText> | null = null;
    for (let i = 0; i < 5; i++) times.push(await timeMs(() => (reading = readDossierText(text, { allowEnvelope: true }))));
    const answer = reading! as ReturnType<typeof readDossierText>;
    const handOver = median(await Promise.all([0, 1, 2].map(() => timeMs(() => structuredClone(answer)))));
    const outcome = answer.kind === 'refused' ? `refused: ${textOf(answer.problem)}` : answer.kind === 'dossier' ? 'accepted' : answer.kind;
    const target = answer.kind === 'dossier' ? '(target: accepted)' : '(target < 150 ms)';
    lines.push(
      `storage: read ${(text.length / 1048576).toFixed(1)} MiB file (${label}) in the worker: median ${ms(median(times))}` +
        `, answer handed to the interface thread ${ms(handOver)} -> ${outcome} ${target}`,
    );
  }
}

export async function runStorageBench(print: (line: string) => void = console.log): Promise<string[]> {
  globalThis.indexedDB = new IDBFactory();
  lockVault();
  await createPatient('Amorce', 'Banc', '');
  await setUpVault(PASS, false);
  const lines: string[] = [];
  await benchSave(lines);
  await benchUnlock(lines);
  await benchValidation(lines);
  await benchReading(lines);
  for (const line of lines) print(line);
  return lines;
}
