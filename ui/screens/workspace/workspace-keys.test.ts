import { describe, expect, it } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { coupleWithChildren } from '../../model/fixtures.ts';
import { handleWorkspaceKey } from './workspace-keys.ts';
import { WorkspaceHarness } from './workspace-harness.ts';

interface Press {
  key: string;
  ctrlKey?: boolean;
  shiftKey?: boolean;
  metaKey?: boolean;
  handledBefore?: boolean;
}

function press(h: WorkspaceHarness, { handledBefore = false, ...keys }: Press, modalOpen = false): boolean {
  let prevented = handledBefore;
  const event = {
    ctrlKey: false,
    shiftKey: false,
    metaKey: false,
    ...keys,
    get defaultPrevented() {
      return prevented;
    },
    preventDefault() {
      prevented = true;
    },
    stopImmediatePropagation() {},
  } as unknown as KeyboardEvent;
  return handleWorkspaceKey(event, {
    controller: h.controller,
    modalOpen: () => modalOpen,
    region: () => null,
    activeElement: () => null,
  });
}

const escape = { key: 'Escape' };

describe('keys of the workspace', () => {
  it('runs no command while a modal is open, Escape included', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.relayout();
    h.layout.replyAll();
    await h.settled();
    h.ops.selectPerson('node-8', { openSheet: true });
    expect(press(h, { key: 'z', ctrlKey: true }, true)).toBe(false);
    expect(press(h, escape, true)).toBe(false);
    expect(h.api.view).toMatchObject({ canUndo: true, sheetOpen: true, selectedPersonId: 'node-8' });
    expect(press(h, { key: 'z', ctrlKey: true })).toBe(true);
    expect(h.api.view.canUndo).toBe(false);
  });

  it('runs no command from the workspace’s own dialogs either', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.selectPerson('node-8');
    h.ops.openDialog('events');
    expect(press(h, escape)).toBe(false);
    expect(h.api.view.selectedPersonId).toBe('node-8');
  });

  it('leaves Escape to a layer above that handled it (a menu, a list, the name field)', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.selectPerson('node-8', { openSheet: true });
    expect(press(h, { ...escape, handledBefore: true })).toBe(false);
    expect(h.api.view.sheetOpen).toBe(true);
  });

  it('takes one layer per Escape: link mode, then the sheet, then the selection', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.selectPerson('node-8', { openSheet: true });
    h.ops.startLinkMode({ kind: 'union', label: 'Mise en couple' });
    press(h, escape);
    expect(h.api.view).toMatchObject({ pendingLink: null, sheetOpen: true, selectedPersonId: 'node-8' });
    press(h, escape);
    expect(h.api.view).toMatchObject({ sheetOpen: false, selectedPersonId: 'node-8' });
    press(h, escape);
    expect(h.api.view.selectedPersonId).toBeNull();
    expect(press(h, escape)).toBe(false);
  });

  it('closes a link sheet with Escape, before the layers panel under it', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.setLayersOpen(true);
    h.ops.selectLink('edge-9');
    press(h, escape);
    expect(h.api.view).toMatchObject({ selectedLinkId: null, layersOpen: true });
    press(h, escape);
    expect(h.api.view.layersOpen).toBe(false);
  });

  it('clears the isolated analysis key before closing the panel', async () => {
    const h = await WorkspaceHarness.open(buildExampleFamily());
    h.ops.setAnalysisOpen(true);
    h.ops.setActiveCategory('deces');
    press(h, escape);
    expect(h.api.view).toMatchObject({ analysisOpen: true, activeCategory: null });
    press(h, escape);
    expect(h.api.view.analysisOpen).toBe(false);
  });

  it('leaves Ctrl+Z to a text field (its own undo)', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.editIdentity('patient', 'lastName', 'X');
    const field = { tagName: 'INPUT', type: 'text' } as unknown as Element;
    let prevented = false;
    const used = handleWorkspaceKey(
      { key: 'z', ctrlKey: true, shiftKey: false, metaKey: false, defaultPrevented: false, preventDefault: () => (prevented = true), stopImmediatePropagation() {} } as unknown as KeyboardEvent,
      { controller: h.controller, modalOpen: () => false, region: () => null, activeElement: () => field },
    );
    expect(used).toBe(false);
    expect(prevented).toBe(false);
    expect(h.person('patient').data.metadata.identity.lastName).toBe('X');
  });
});
