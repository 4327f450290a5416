import { afterEach, describe, expect, it } from 'vitest';
import type { LayoutReply, LayoutRequest } from '../../layout/layout-client.ts';
import { portOverSharedWorker, resetSharedLayoutWorker } from './layout-port.ts';

function fakeWorker() {
  const sent: LayoutRequest[] = [];
  const listeners: ((event: { data: LayoutReply }) => void)[] = [];
  let created = 0;
  return {
    sent,
    get created() {
      return created;
    },
    create: () => {
      created++;
      return {
        postMessage: (request: LayoutRequest) => sent.push(request),
        addEventListener: (_type: 'message', listener: (event: { data: LayoutReply }) => void) => listeners.push(listener),
      };
    },
    reply(id: number) {
      for (const listener of listeners) listener({ data: { id, error: `réponse ${id}` } });
    },
  };
}

const request = (id: number): LayoutRequest => ({ id, nodes: [], links: [], remembered: undefined });

afterEach(() => resetSharedLayoutWorker());

describe('the session’s layout worker', () => {
  it('is made once, and answers each workspace under its own ids only', () => {
    const worker = fakeWorker();
    const first = portOverSharedWorker(worker.create);
    const second = portOverSharedWorker(worker.create);
    expect(worker.created).toBe(1);
    const heardFirst: LayoutReply[] = [];
    const heardSecond: LayoutReply[] = [];
    first.addEventListener('message', (event) => heardFirst.push(event.data));
    second.addEventListener('message', (event) => heardSecond.push(event.data));
    // Both workspaces number their requests from 1.
    first.postMessage(request(1));
    second.postMessage(request(1));
    expect(new Set(worker.sent.map((r) => r.id)).size).toBe(2);
    worker.reply(worker.sent[1].id);
    expect(heardFirst).toEqual([]);
    expect(heardSecond).toEqual([{ id: 1, error: `réponse ${worker.sent[1].id}` }]);
  });

  it('drops a reply still in flight for a workspace that has closed', () => {
    const worker = fakeWorker();
    const closed = portOverSharedWorker(worker.create);
    const heard: LayoutReply[] = [];
    closed.addEventListener('message', (event) => heard.push(event.data));
    closed.postMessage(request(1));
    closed.terminate?.();
    const next = portOverSharedWorker(worker.create);
    const heardNext: LayoutReply[] = [];
    next.addEventListener('message', (event) => heardNext.push(event.data));
    next.postMessage(request(1));
    worker.reply(worker.sent[0].id);
    expect(heard).toEqual([]);
    expect(heardNext).toEqual([]);
  });
});
