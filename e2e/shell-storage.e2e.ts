// The shell's data folder after the vault is set up over records an earlier version stored in the clear: no name of
// those records may remain in any file of it (the database's log and free pages included), in UTF-8 or UTF-16LE.
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { shellBuilt, startShellApp } from './app/hosts.ts';
import { waitForDossierCount } from './app/home.ts';
import { firstStart } from './app/root.ts';
import { filesHolding, filesUnder, marker } from './storage-search.ts';

const PASS = 'Tilleul-Horizon-Cuivre-27';

describe.skipIf(!shellBuilt())('shell data folder', () => {
  it('holds no name of records stored in the clear once the vault has sealed them', async () => {
    const names = [marker('prenom'), marker('nom'), marker('note')];
    const shell = await startShellApp();
    try {
      // What an earlier version left: plain records, edited several times (old copies in the log and free pages).
      const stored = await shell.session.executeAsyncScript<string>(
        `const [first, last, note, done] = arguments;
         const open = indexedDB.open('vididezida-db', 3);
         open.onupgradeneeded = () => {
           const db = open.result;
           db.createObjectStore('patients', { keyPath: 'id' });
           db.createObjectStore('settings');
           db.createObjectStore('state');
         };
         open.onerror = () => done('open: ' + open.error);
         open.onsuccess = async () => {
           const db = open.result;
           for (let round = 0; round < 12; round++) {
             await new Promise((ok, fail) => {
               const tx = db.transaction('patients', 'readwrite');
               for (let i = 0; i < 2; i++) {
                 const id = 'patient-17000000000' + i + '-ancien';
                 tx.objectStore('patients').put({
                   id, firstName: first + i, lastName: last, birthDate: '1960', createdAt: '2024-01-01T00:00:00.000Z',
                   updatedAt: '2024-01-0' + (1 + (round % 9)) + 'T00:00:00.000Z', nextId: 2, edges: [],
                   nodes: [{ id: 'patient', type: 'genogram', position: { x: 0, y: 0 },
                     data: { metadata: { isPatient: true, identity: { firstName: first + i, lastName: last, gender: 'f' },
                       clinicalNotes: note + ' ' + round } } }],
                 });
               }
               tx.oncomplete = ok;
               tx.onerror = () => fail(tx.error);
             });
           }
           db.close();
           done('ok');
         };`,
        names,
      );
      expect(stored).toBe('ok');
      // The program started again on that data: the interface loaded afresh.
      await shell.session.request('POST', '/url', { url: 'vididezida://app/index.html' });
      await shell.session.waitForPage();
      await firstStart(shell.app, PASS, { withCode: false });
      await waitForDossierCount(shell.app, 2);
      // Let the database settle on disk.
      await new Promise((r) => setTimeout(r, 1500));
      const indexedDb = join(shell.session.dataDir, 'databases', 'indexeddb');
      expect(filesUnder(indexedDb).length).toBeGreaterThan(0);
      for (const name of names) expect(filesHolding(shell.session.dataDir, name), name).toEqual([]);
    } finally {
      await shell.close();
    }
  });
});
