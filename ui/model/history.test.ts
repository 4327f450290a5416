import { describe, expect, it, vi } from 'vitest';
import { applyBuilderResult } from './document.ts';
import { createDocument } from './factories.ts';
import { deepFreeze } from './freeze.ts';
import { createHistory, historyKeys } from './history.ts';
import { addRelative } from './relatives.ts';
import type { GenogramDocument, PersonNode } from './types.ts';

/** A tiny workspace: a document, a history and a clock, with the verbs a clinician uses. */
function workspace() {
  let time = 0;
  const history = createHistory({ now: () => time });
  let doc: GenogramDocument = deepFreeze(createDocument('Alice', 'Martin'));
  const rename = (personId: string, member: 'firstName' | 'lastName', value: string) => {
    doc = deepFreeze({
      ...doc,
      nodes: doc.nodes.map((n) =>
        n.id === personId && n.type === 'genogram'
          ? { ...n, data: { metadata: { ...n.data.metadata, identity: { ...n.data.metadata.identity, [member]: value } } } }
          : n,
      ),
    });
  };
  return {
    history,
    get doc() {
      return doc;
    },
    wait(ms: number) {
      time += ms;
    },
    type(personId: string, member: 'firstName' | 'lastName', text: string, pauseMs = 100) {
      const start = (doc.nodes.find((n) => n.id === personId) as PersonNode).data.metadata.identity[member];
      for (let i = 1; i <= text.length; i += 1) {
        history.recordStep(doc, historyKeys.personField(personId, 'identity', member));
        rename(personId, member, start + text.slice(0, i));
        if (i < text.length) time += pauseMs;
      }
    },
    addFather(personId = 'patient') {
      history.recordStep(doc);
      const counter = { value: doc.nextId };
      doc = deepFreeze(applyBuilderResult(doc, addRelative('pere', personId, {}, doc.nodes, doc.edges, counter), counter));
    },
    setOrder(order: Record<string, string[]>) {
      doc = deepFreeze({ ...doc, ordreDisposition: order });
    },
    undo() {
      const snapshot = history.undo(doc);
      if (snapshot) doc = snapshot;
    },
    redo() {
      const snapshot = history.redo(doc);
      if (snapshot) doc = snapshot;
    },
    firstName: (id = 'patient') => (doc.nodes.find((n) => n.id === id) as PersonNode).data.metadata.identity.firstName,
  };
}

describe('coalescing', () => {
  it.each([
    ['five letters with short pauses', [['Marie', 100]], 1],
    ['a pause of one second splits a word', [['Mar', 100], ['ie', 100]], 2],
    ['a pause just under the window joins', [['Ma', 799]], 1],
    ['a pause of exactly the window splits', [['Ma', 800]], 2],
  ] as const)('%s', (_name, bursts, steps) => {
    const ws = workspace();
    bursts.forEach(([text, pause], i) => {
      if (i > 0) ws.wait(1000);
      ws.type('patient', 'firstName', text, pause);
    });
    let undos = 0;
    while (ws.history.flags().canUndo) {
      ws.undo();
      undos += 1;
    }
    expect(undos).toBe(steps);
    expect(ws.firstName()).toBe('Alice');
  });

  it('starts a new step when the key changes, even without a pause', () => {
    const ws = workspace();
    ws.type('patient', 'firstName', 'X');
    ws.type('patient', 'lastName', 'Y');
    ws.undo();
    expect(ws.firstName()).toBe('AliceX');
    ws.undo();
    expect(ws.firstName()).toBe('Alice');
  });

  it('never joins steps without a key', () => {
    const ws = workspace();
    ws.addFather();
    ws.addFather('node-2');
    ws.undo();
    expect(ws.doc.nodes.map((n) => n.id)).toEqual(['patient', 'union-3', 'node-2']);
  });

  it('does not join a keystroke to the step before an undo', () => {
    const ws = workspace();
    ws.type('patient', 'firstName', 'ab');
    ws.undo();
    ws.type('patient', 'firstName', 'c');
    ws.undo();
    expect(ws.firstName()).toBe('Alice');
    expect(ws.history.flags().canUndo).toBe(false);
  });
});

describe('undo and redo', () => {
  it('restores the counter, so an undone addition hands out the same ids again', () => {
    const ws = workspace();
    ws.addFather();
    const first = ws.doc;
    ws.undo();
    expect(ws.doc.nextId).toBe(2);
    ws.addFather();
    expect(ws.doc).toEqual(first);
  });

  it('restores the layout order and redoes to the very same arrays', () => {
    const ws = workspace();
    ws.setOrder({ '0': ['patient'] });
    ws.addFather();
    ws.setOrder({ '0': ['patient'], '-1': ['node-2', 'union-3'] });
    const after = ws.doc;
    ws.undo();
    expect(ws.doc.ordreDisposition).toEqual({ '0': ['patient'] });
    ws.redo();
    expect(ws.doc.nodes).toBe(after.nodes);
    expect(ws.doc.edges).toBe(after.edges);
    expect(ws.doc.ordreDisposition).toBe(after.ordreDisposition);
  });

  it('keeps at most 100 steps', () => {
    const ws = workspace();
    for (let i = 0; i < 101; i += 1) {
      ws.wait(1000);
      ws.type('patient', 'firstName', String(i % 10));
    }
    let undos = 0;
    while (ws.history.flags().canUndo) {
      ws.undo();
      undos += 1;
    }
    expect(undos).toBe(100);
    expect(ws.firstName()).toBe('Alice0');
  });

  it('empties the redo list on any new step', () => {
    const ws = workspace();
    ws.addFather();
    ws.undo();
    expect(ws.history.flags()).toEqual({ canUndo: false, canRedo: true });
    ws.type('patient', 'firstName', 'x');
    expect(ws.history.flags()).toEqual({ canUndo: true, canRedo: false });
    ws.redo();
    expect(ws.firstName()).toBe('Alicex');
  });

  it('does nothing with an empty past or future', () => {
    const ws = workspace();
    const start = ws.doc;
    ws.undo();
    ws.redo();
    expect(ws.doc).toBe(start);
  });
});

describe('flags', () => {
  it('notifies subscribers only when a flag changes, with a stable flags object between', () => {
    const ws = workspace();
    const listener = vi.fn();
    const unsubscribe = ws.history.subscribe(listener);
    const initial = ws.history.flags();
    ws.addFather();
    ws.addFather('node-2');
    expect(listener).toHaveBeenCalledTimes(1);
    const afterTwo = ws.history.flags();
    expect(afterTwo).not.toBe(initial);
    ws.undo();
    expect(listener).toHaveBeenCalledTimes(2);
    ws.undo();
    expect(listener).toHaveBeenCalledTimes(3);
    expect(ws.history.flags()).toEqual({ canUndo: false, canRedo: true });
    unsubscribe();
    ws.redo();
    expect(listener).toHaveBeenCalledTimes(3);
  });
});

describe('coalescing keys', () => {
  it.each([
    [historyKeys.personField('node-2', 'identity', 'firstName'), 'n:node-2:identity:firstName'],
    [historyKeys.personField('node-2', 'pinned'), 'n:node-2:pinned:'],
    [historyKeys.personEvent('node-2', 3, 'date'), 'n:node-2:tl:3:date'],
    [historyKeys.linkLabel('edge-4'), 'e:edge-4:label'],
    [historyKeys.linkDate('edge-4', 'dateDivorce'), 'e:edge-4:dateDivorce'],
    [historyKeys.linkNotes('edge-4'), 'e:edge-4:notes'],
    [historyKeys.linkEvent('edge-4', 0, 'description'), 'e:edge-4:tl:0:description'],
    [historyKeys.inlineName('node-2'), 'inline-name:node-2'],
    [historyKeys.householdRename('Foyer A'), 'household:rename:Foyer A'],
  ])('%s', (key, expected) => {
    expect(key).toBe(expected);
  });
});
