/**
 * Runs the layout away from the interface thread and hands back results only for the document they were computed
 * for. A layout of a few hundred persons takes longer than a frame, so the workspace sends each structural change
 * to a worker (`layout.worker.ts`) through a port; when a newer request was sent before a reply arrives, the older
 * reply is dropped, so a slow run can never overwrite the result of a later edit.
 */
import type { LayoutLink, LayoutNode } from './graph.ts';
import { type LayoutResult, layoutGenogram } from './layout-genogram.ts';
import { applyLayoutResult } from './layout-triggers.ts';

export interface LayoutRequest {
  readonly id: number;
  readonly nodes: readonly LayoutNode[];
  readonly links: readonly LayoutLink[];
  readonly remembered: unknown;
}

export type LayoutReply =
  | { readonly id: number; readonly result: LayoutResult }
  | { readonly id: number; readonly error: string };

/** What the client needs of a worker: the part of the `Worker` interface it uses. */
export interface LayoutPort {
  postMessage(request: LayoutRequest): void;
  addEventListener(type: 'message', listener: (event: { data: LayoutReply }) => void): void;
  terminate?(): void;
}

export interface LayoutDocument {
  readonly nodes: readonly LayoutNode[];
  readonly edges: readonly LayoutLink[];
  readonly ordreDisposition?: unknown;
}

/** A finished run: the document it was computed for, and its result. */
export interface LayoutOutcome<D extends LayoutDocument> {
  readonly document: D;
  readonly result: LayoutResult;
}

export class LayoutClient {
  private nextId = 1;
  private latest = 0;
  private readonly pending = new Map<number, { resolve: (r: LayoutResult | null) => void; reject: (e: Error) => void }>();

  constructor(private readonly port: LayoutPort) {
    port.addEventListener('message', (event) => this.receive(event.data));
  }

  /**
   * Lays out a document. Resolves with the outcome, or with null when a later request superseded this one
   * before its reply arrived.
   */
  layout<D extends LayoutDocument>(document: D): Promise<LayoutOutcome<D> | null> {
    const id = this.nextId++;
    this.latest = id;
    const answer = new Promise<LayoutResult | null>((resolve, reject) => this.pending.set(id, { resolve, reject }));
    this.port.postMessage({ id, nodes: document.nodes, links: document.edges, remembered: document.ordreDisposition });
    return answer.then((result) => (result === null ? null : { document, result }));
  }

  dispose(): void {
    for (const { resolve } of this.pending.values()) resolve(null);
    this.pending.clear();
    this.port.terminate?.();
  }

  private receive(reply: LayoutReply): void {
    const waiting = this.pending.get(reply.id);
    if (!waiting) return;
    this.pending.delete(reply.id);
    if (reply.id !== this.latest) waiting.resolve(null);
    else if ('error' in reply) waiting.reject(new Error(reply.error));
    else waiting.resolve(reply.result);
  }
}

/**
 * Applies an outcome to the current document only when it was computed for that very document; any edit made
 * meanwhile wins and the stale result is dropped (the edit's own run follows).
 */
export function applyIfCurrent<D extends LayoutDocument>(current: D, outcome: LayoutOutcome<D> | null): D {
  if (outcome === null || outcome.document !== current) return current;
  return applyLayoutResult(current, outcome.result);
}

/** A port that runs the layout on the calling thread, answering asynchronously (where no worker is available). */
export function inThreadPort(): LayoutPort {
  const listeners: ((event: { data: LayoutReply }) => void)[] = [];
  return {
    postMessage(request) {
      void Promise.resolve().then(() => {
        let reply: LayoutReply;
        try {
          reply = { id: request.id, result: layoutGenogram(request.nodes, request.links, request.remembered) };
        } catch (error) {
          reply = { id: request.id, error: error instanceof Error ? error.message : String(error) };
        }
        for (const listener of listeners) listener({ data: reply });
      });
    },
    addEventListener(_type, listener) {
      listeners.push(listener);
    },
  };
}
