import { readDossierText, type DossierReading, type ReadingOptions } from './dossier-reading.ts';

/** Reads a dossier file (a file chosen by the user, or a text) up to what it holds; see `readDossierText`. */
export interface DossierReader {
  read(source: Blob | string, options: ReadingOptions): Promise<DossierReading>;
}

export interface ReaderRequest {
  id: number;
  source: Blob | string;
  options: ReadingOptions;
}

export interface ReaderReply {
  id: number;
  reading: DossierReading;
}

/** Reads on the calling thread: where no worker can run (tests, tools), and as the fallback when one fails to start. */
export const inPlaceReader: DossierReader = {
  async read(source, options) {
    const text = typeof source === 'string' ? source : await source.text();
    return readDossierText(text, options);
  },
};

function startWorker(): Worker {
  return new Worker(new URL('./dossier-reader.worker.ts', import.meta.url), { type: 'module', name: 'lecture-dossier' });
}

/**
 * Reads in a worker of its own for each file: the interface thread only hands over the file and receives the
 * answer. A worker that cannot start, or fails, leaves the reading to the calling thread, where the scan of the raw
 * text still bounds the work.
 */
export function workerReader(start: () => Worker = startWorker): DossierReader {
  let nextId = 1;
  return {
    read(source, options) {
      let worker: Worker;
      try {
        worker = start();
      } catch (error) {
        console.error('Lecture du fichier hors de la page impossible :', error);
        return inPlaceReader.read(source, options);
      }
      const id = nextId++;
      return new Promise<DossierReading>((resolve) => {
        const finish = (reading: Promise<DossierReading> | DossierReading) => {
          worker.terminate();
          resolve(reading);
        };
        worker.addEventListener('message', (event: MessageEvent<ReaderReply>) => {
          if (event.data?.id === id) finish(event.data.reading);
        });
        worker.addEventListener('error', (event) => {
          event.preventDefault?.();
          console.error('Lecture du fichier hors de la page impossible :', event.message);
          finish(inPlaceReader.read(source, options));
        });
        worker.addEventListener('messageerror', () => finish(inPlaceReader.read(source, options)));
        worker.postMessage({ id, source, options } satisfies ReaderRequest);
      });
    },
  };
}

/** The reader of the running interface: a worker where the platform has them, else in place. */
export function defaultDossierReader(): DossierReader {
  return typeof Worker === 'function' ? workerReader() : inPlaceReader;
}
