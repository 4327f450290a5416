/// <reference lib="webworker" />
/**
 * Worker entry of the automatic layout: answers each request with the layout of its nodes and links (or the error
 * message), tagged with the request's id. Create it with
 * `new Worker(new URL('./layout.worker.ts', import.meta.url), { type: 'module' })` and talk to it through
 * `LayoutClient`.
 */
import type { LayoutReply, LayoutRequest } from './layout-client.ts';
import { layoutGenogram } from './layout-genogram.ts';

const scope = self as unknown as DedicatedWorkerGlobalScope;

scope.addEventListener('message', (event: MessageEvent<LayoutRequest>) => {
  const { id, nodes, links, remembered } = event.data;
  let reply: LayoutReply;
  try {
    reply = { id, result: layoutGenogram(nodes, links, remembered) };
  } catch (error) {
    reply = { id, error: error instanceof Error ? error.message : String(error) };
  }
  scope.postMessage(reply);
});
