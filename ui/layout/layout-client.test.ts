import { describe, expect, it } from 'vitest';
import type { LayoutLink, LayoutNode } from './graph.ts';
import { type LayoutPort, type LayoutReply, type LayoutRequest, LayoutClient, applyIfCurrent, inThreadPort } from './layout-client.ts';
import { layoutGenogram } from './layout-genogram.ts';
import { child, partner, person, union } from './test-doc.ts';

/** A port whose replies the test sends by hand, in any order. */
function manualPort() {
  const requests: LayoutRequest[] = [];
  let listener: (event: { data: LayoutReply }) => void = () => {};
  const port: LayoutPort = {
    postMessage: (request) => requests.push(request),
    addEventListener: (_type, l) => (listener = l),
  };
  const answer = (request: LayoutRequest) =>
    listener({ data: { id: request.id, result: layoutGenogram(request.nodes, request.links, request.remembered) } });
  return { port, requests, answer, fail: (id: number) => listener({ data: { id, error: 'boom' } }) };
}

const doc = (extra: LayoutNode[] = []): { nodes: LayoutNode[]; edges: LayoutLink[]; ordreDisposition?: unknown } => ({
  nodes: [person('P', { patient: true }), person('Q'), union('u'), person('C'), ...extra],
  edges: [partner('e1', 'P', 'u', 'left'), partner('e2', 'Q', 'u', 'right'), child('e3', 'u', 'C')],
});

describe('LayoutClient', () => {
  it('applies a result to the document it was computed for', async () => {
    const { port, requests, answer } = manualPort();
    const client = new LayoutClient(port);
    const current = doc();
    const pending = client.layout(current);
    answer(requests[0]);
    const next = applyIfCurrent(current, await pending);
    expect(next.nodes.find((n) => n.id === 'C')!.position).toEqual({ x: -69, y: 230 });
    expect(next.ordreDisposition).toEqual({ 0: ['P', 'u', 'Q'], 1: ['C'] });
  });

  it('drops the reply of a request that a later one superseded, and never applies it to another document', async () => {
    const { port, requests, answer } = manualPort();
    const client = new LayoutClient(port);
    const older = doc();
    const newer = doc([person('Z')]);
    const first = client.layout(older);
    const second = client.layout(newer);
    answer(requests[1]);
    answer(requests[0]);
    expect(await first).toBeNull();
    const outcome = await second;
    expect(outcome?.document).toBe(newer);
    const edited = { ...newer, nodes: [...newer.nodes] };
    expect(applyIfCurrent(edited, outcome)).toBe(edited);
  });

  it('rejects with the worker’s error message', async () => {
    const { port, fail } = manualPort();
    const client = new LayoutClient(port);
    const pending = client.layout(doc());
    fail(1);
    await expect(pending).rejects.toThrow('boom');
  });

  it('runs on the calling thread when no worker is available', async () => {
    const client = new LayoutClient(inThreadPort());
    const current = doc();
    const outcome = await client.layout(current);
    expect(outcome?.result).toEqual(layoutGenogram(current.nodes, current.edges));
  });
});
