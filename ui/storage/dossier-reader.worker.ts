/// <reference lib="webworker" />
/**
 * Worker entry of dossier file reading: reads the file, scans its raw text, parses and validates it away from the
 * interface thread, so that a hostile file never freezes the window. One request per worker; the answer carries
 * text references, which the interface words (no dictionaries here).
 */
import type { ReaderReply, ReaderRequest } from './dossier-reader.ts';
import { readDossierText } from './dossier-reading.ts';

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.addEventListener('message', (event: MessageEvent<ReaderRequest>) => {
  const { id, source, options } = event.data;
  void (async () => {
    let reply: ReaderReply;
    try {
      const text = typeof source === 'string' ? source : await source.text();
      reply = { id, reading: readDossierText(text, options) };
    } catch (error) {
      reply = { id, reading: { kind: 'unreadable', reason: error instanceof Error ? error.message : String(error) } };
    }
    scope.postMessage(reply);
  })();
});
