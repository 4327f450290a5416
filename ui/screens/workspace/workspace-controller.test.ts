import 'fake-indexeddb/auto';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { flattenLayers } from '../../analysis/index.ts';
import { applyLayoutResult, layoutGenogram, layoutKey } from '../../layout/index.ts';
import { coupleWithChildren, remarriageWithHalfSiblings, singlePerson } from '../../model/fixtures.ts';
import type { GenogramDocument, Link } from '../../model/index.ts';
import { runBackup, setSetting, SETTING, type FileHost } from '../../storage/index.ts';
import { fakeServices } from '../test-support/fake-services.ts';
import { workspaceBadge } from './backup-badge.ts';
import { SAVE_QUIET_MS } from './workspace-controller.ts';
import { HARNESS_RECORD_ID, recordOf, WorkspaceHarness } from './workspace-harness.ts';

afterEach(() => vi.restoreAllMocks());

describe('history steps', () => {
  it('makes one step of a drag, whatever the number of positions it reports', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    const before = h.person('node-8').position;
    h.drag('node-8', [
      { x: 10, y: 10 },
      { x: 40, y: 20 },
      { x: 90, y: 30 },
    ]);
    expect(h.person('node-8').position).toEqual({ x: 90, y: 30 });
    h.undo();
    expect(h.person('node-8').position).toEqual(before);
    expect(h.api.view.canUndo).toBe(false);
  });

  it.each([
    ['a burst of typing is one step', [100, 100, 100], 1],
    ['a pause of a second starts a second step', [100, 1000, 100], 2],
  ])('%s', async (_case, gaps, steps) => {
    const h = await WorkspaceHarness.open(singlePerson);
    h.ops.editIdentity('patient', 'firstName', '');
    h.services.clock.advance(1000);
    const start = h.api.view.canUndo;
    let value = '';
    for (const gap of gaps) {
      value += 'a';
      h.ops.editIdentity('patient', 'firstName', value);
      h.services.clock.advance(gap);
    }
    let undone = 0;
    while (h.person('patient').data.metadata.identity.firstName !== '' && undone < 5) {
      h.undo();
      undone++;
    }
    expect(start).toBe(true);
    expect(undone).toBe(steps);
  });
});

describe('link list fields', () => {
  // Arrowing down the closed structure list changes the link at each option passed.
  it.each([
    ['options passed in one go are one step', [100, 100], 1],
    ['a choice made after a pause is a step of its own', [100, 1000], 2],
  ])('%s', async (_case, gaps, steps) => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    const type = () => h.document.edges.find((l) => l.id === 'edge-7')!.data.structuralType;
    const before = type();
    for (const [index, next] of (['separation', 'divorce', 'union-libre'] as const).entries()) {
      h.ops.editLinkField('edge-7', 'structuralType', next);
      if (index < gaps.length) h.services.clock.advance(gaps[index]);
    }
    let undone = 0;
    while (type() !== before && undone < 5) {
      h.undo();
      undone++;
    }
    expect(undone).toBe(steps);
  });
});

describe('layout', () => {
  it('places a new person even when a name is typed before the layout of the addition comes back', async () => {
    const h = await WorkspaceHarness.open(singlePerson);
    const father = h.addFather();
    expect(h.layout.requests).toHaveLength(1);
    await h.typeFirstName(father, 'Jean');
    // Typing changes no structure: no run of its own.
    expect(h.layout.requests).toHaveLength(1);
    h.layout.replyAll();
    await h.settled();
    // The reply was for the document before the name: dropped, and the layout runs again on the named document.
    expect(h.layout.requests).toHaveLength(1);
    h.layout.replyAll();
    await h.settled();
    expect(h.person(father).position).not.toEqual({ x: 0, y: 0 });
    expect(h.person(father).data.metadata.identity.firstName).toBe('Jean');
    expect(h.controller.appliedKey).toBe(layoutKey(h.document.nodes, h.document.edges));
    const stored = h.stored!.nodes.find((n) => n.id === father)!;
    expect(stored.position).toEqual(h.person(father).position);
  });

  it('does not run for an edit that leaves the structure alone, and runs for a change of union type', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.editLinkField('edge-7', 'emotionalType', 'conflictuelle');
    expect(h.layout.requests).toHaveLength(0);
    h.ops.editLinkField('edge-7', 'structuralType', 'divorce');
    expect(h.layout.requests).toHaveLength(1);
    // Both partner links carry the couple's fields.
    expect(h.document.edges.filter((l) => l.target === 'union-3' && l.targetHandle !== undefined && l.id !== 'edge-5' && l.id !== 'edge-9').map((l) => l.data.structuralType)).toEqual([
      'divorce',
      'divorce',
    ]);
  });

  it('keeps the very document of a record opened as it was laid out (nothing to draw again)', async () => {
    const laidOut = applyLayoutResult(coupleWithChildren, layoutGenogram(coupleWithChildren.nodes, coupleWithChildren.edges, undefined));
    const h = new WorkspaceHarness({ record: recordOf(laidOut) });
    await h.controller.open(HARNESS_RECORD_ID);
    const opened = h.document;
    h.layout.replyAll();
    await h.settled();
    expect(h.document).toBe(opened);
    expect(h.controller.appliedKey).toBe(layoutKey(opened.nodes, opened.edges));
  });

  it('saves nothing when a record is only opened and laid out', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    expect(h.layout.requests).toHaveLength(0);
    expect(h.document.nodes.some((n) => n.position.x !== 0 || n.position.y !== 0)).toBe(true);
    expect(h.services.state.writes).toHaveLength(0);
  });
});

describe('selection after the document is replaced', () => {
  it('drops the selected person, renaming and sheet when undo takes the person away', async () => {
    const h = await WorkspaceHarness.open(singlePerson);
    const father = h.addFather();
    h.ops.openSheet(father);
    expect(h.api.view).toMatchObject({ selectedPersonId: father, renamingPersonId: father, sheetOpen: true });
    h.undo();
    expect(h.api.view).toMatchObject({ selectedPersonId: null, renamingPersonId: null, sheetOpen: false });
    h.redo();
    expect(h.api.displayed.persons.map((p) => p.id)).toContain(father);
  });

  it.each([
    ['jumeaux', 'jumeaux'],
    ['jumeaux-mono', 'jumeaux-mono'],
    [undefined, 'normal'],
  ] as const)('links two siblings with the nature asked (%s)', async (structuralType, stored) => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    const id = h.ops.linkPersons('patient', 'node-8', 'normale', { origin: 'sheet', structuralType });
    expect(h.document.edges.find((l) => l.id === id)?.data.structuralType).toBe(stored);
  });

  it('drops a selected link when an undo removes it, and a pending link whose start person is gone', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    const link = h.ops.linkPersons('patient', 'node-8', 'proche', { origin: 'link-sheet' });
    expect(h.api.view.selectedLinkId).toBe(link);
    h.undo();
    expect(h.api.view.selectedLinkId).toBeNull();

    const father = h.addFather('node-2');
    h.ops.selectPerson(father);
    h.ops.startLinkMode({ kind: 'union', label: 'Mise en couple' });
    h.undo();
    expect(h.api.view.pendingLink).toBeNull();
  });

  it('drops a selection that a folded branch hides', async () => {
    const h = await WorkspaceHarness.open(remarriageWithHalfSiblings);
    const layer = flattenLayers(h.api.displayed.layers)[0];
    const hidden = layer.membres.find((id) => h.document.nodes.find((n) => n.id === id)?.type === 'genogram')!;
    h.ops.selectPerson(hidden, { openSheet: true });
    h.fold(layer.attacheId);
    expect(h.api.view).toMatchObject({ selectedPersonId: null, sheetOpen: false });
    expect(h.api.displayed.persons.some((p) => p.id === hidden)).toBe(false);
  });

  it('drops the selection when an import replaces the document', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.selectPerson('node-8');
    const file = new Blob([JSON.stringify({ version: 6, ...singlePerson, exportedAt: '2026-01-01T00:00:00.000Z' })], { type: 'application/json' });
    await h.ops.importDossier(file as File);
    await h.settled();
    expect(h.messages).toEqual([]);
    expect(h.questions).toHaveLength(1);
    expect(h.document.nodes.map((n) => n.id)).toEqual(['patient']);
    expect(h.api.view.selectedPersonId).toBeNull();
    h.undo();
    expect(h.document.nodes).toHaveLength(coupleWithChildren.nodes.length);
  });

  it('fits the view to an imported family, again once its layout has placed it', async () => {
    vi.stubGlobal('requestAnimationFrame', (run: () => void) => run());
    const h = await WorkspaceHarness.open(singlePerson);
    let fits = 0;
    h.ops.registerCanvas({ centreOn: () => undefined, focusNode: () => undefined, fitView: () => void (fits += 1) });
    const file = new Blob([JSON.stringify({ version: 6, ...coupleWithChildren, exportedAt: '2026-01-01T00:00:00.000Z' })], { type: 'application/json' });
    await h.ops.importDossier(file as File);
    expect(fits).toBe(1);
    h.layout.replyAll();
    await h.settled();
    expect(fits).toBe(2);
    h.addFather('node-2');
    h.layout.replyAll();
    await h.settled();
    expect(fits).toBe(2);
    vi.unstubAllGlobals();
  });
});

describe('what the canvas may draw after the keystroke', () => {
  it('marks an api whose only changes are field values, and no other', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    // The screen draws each api as it comes; what changed is counted from the last one drawn.
    expect(h.controller.isFieldChange(h.api)).toBe(false);
    h.ops.editIdentity('node-8', 'firstName', 'Paulo');
    expect(h.controller.isFieldChange(h.api)).toBe(true);
    h.ops.selectPerson('node-8');
    expect(h.controller.isFieldChange(h.api)).toBe(false);
    h.ops.editIdentity('node-8', 'firstName', 'Paula');
    h.ops.moveNodes([{ id: 'node-8', position: { x: 5, y: 5 } }]);
    expect(h.controller.isFieldChange(h.api)).toBe(false);
    h.addFather('node-2');
    expect(h.controller.isFieldChange(h.api)).toBe(false);
  });
});

describe('saving', () => {
  it('stores the last state when keystrokes come faster than the writes', async () => {
    const h = await WorkspaceHarness.open(singlePerson);
    const release = h.services.holdWrites();
    await h.typeFirstName('patient', 'Camille', 10);
    release();
    await h.settled();
    expect(h.stored!.nodes[0]).toMatchObject({ data: { metadata: { identity: { firstName: 'AliceCamille' } } } });
    expect(h.stored!.firstName).toBe('AliceCamille');
    // One write was under way; the others were folded into one.
    expect(h.services.state.writes.length).toBeLessThanOrEqual(2);
  });

  it('seals a burst of typing once it pauses, at least every two seconds while it goes on, and at once on closing', async () => {
    const h = await WorkspaceHarness.open(singlePerson);
    const stored = () => h.stored?.nodes[0].type === 'genogram' && h.stored.nodes[0].data.metadata.identity.firstName;
    await h.typeFirstName('patient', 'Ab', 100);
    await h.tick(0);
    expect(h.services.state.writes).toHaveLength(0);
    await h.tick(SAVE_QUIET_MS);
    expect(h.services.state.writes).toHaveLength(1);
    expect(stored()).toBe('AliceAb');

    // Typing that never pauses long enough is still written within the longest wait.
    for (let i = 0; i < 25; i++) {
      h.ops.editIdentity('patient', 'firstName', `AliceAb${'c'.repeat(i + 1)}`);
      await h.tick(100);
    }
    expect(h.services.state.writes.length).toBeGreaterThanOrEqual(2);
    expect(h.services.state.writes.length).toBeLessThanOrEqual(3);

    h.ops.editIdentity('patient', 'firstName', 'Alix');
    await h.controller.flush();
    expect(stored()).toBe('Alix');
    expect(h.timers.pending).toBe(0);
  });

  it('shows a failed save until a save succeeds, and journals both', async () => {
    const h = await WorkspaceHarness.open(singlePerson);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    h.services.vault.lockVault();
    h.ops.editIdentity('patient', 'lastName', 'X');
    await h.settled();
    expect(h.api.view.saveFailed).toBe(true);
    expect(workspaceBadge(h.api.view, h.api.record).label).toBe('Enregistrement en panne');
    await h.services.vault.unlockVault(h.services.state.passphrase);
    h.ops.editIdentity('patient', 'lastName', 'XY');
    await h.settled();
    expect(h.api.view.saveFailed).toBe(false);
    expect(h.journal[0]).toMatch(/^enregistrement-dossier: /);
    expect(h.journal).toHaveLength(2);
  });

  it('sets the export date only when a file was written', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.services.files.saveDossierFile = async () => false;
    expect(await h.ops.exportDossier()).toBe(false);
    expect(h.api.record.lastExportAt).toBeUndefined();
    h.services.files.saveDossierFile = async () => true;
    expect(await h.ops.exportDossier()).toBe(true);
    await h.settled();
    expect(h.api.record.lastExportAt).toBe(new Date(h.services.clock.now()).toISOString());
    expect(h.stored!.lastExportAt).toBe(h.api.record.lastExportAt);
  });
});

describe('backup', () => {
  function withBackup(state: 'ready' | 'off' | 'needs-permission', write: () => Promise<boolean>) {
    const services = fakeServices({ records: [recordOf(coupleWithChildren)] });
    const writes: number[] = [];
    services.backup.readBackupState = async () => ({ state, handle: null, folderName: 'Sauvegardes' });
    services.backup.runBackup = async () => {
      writes.push(services.clock.now());
      return write();
    };
    return { services, writes };
  }

  it('writes once, two seconds after the last of a burst of changes', async () => {
    const { services, writes } = withBackup('ready', async () => true);
    const h = await WorkspaceHarness.open(coupleWithChildren, { services });
    await h.typeFirstName('patient', 'abcdefghij', 100);
    await h.advance(1500);
    expect(writes).toHaveLength(0);
    await h.advance(600);
    expect(writes).toHaveLength(1);
    expect(workspaceBadge(h.api.view, h.api.record).label).toBe('Sauvegarde active');
  });

  it('shows a failed write as a failure until a write succeeds', async () => {
    let succeed = false;
    const { services } = withBackup('ready', async () => succeed);
    const h = await WorkspaceHarness.open(coupleWithChildren, { services });
    h.ops.editIdentity('patient', 'lastName', 'A');
    await h.advance(2000);
    expect(h.api.view).toMatchObject({ backupFailed: true, backupState: 'ready' });
    expect(workspaceBadge(h.api.view, h.api.record)).toMatchObject({ tone: 'warn', label: 'Sauvegarde en échec', action: 'export' });
    succeed = true;
    h.ops.editIdentity('patient', 'lastName', 'AB');
    await h.advance(2000);
    expect(workspaceBadge(h.api.view, h.api.record).label).toBe('Sauvegarde active');
  });

  it.each([
    ['off', 'Sauvegarde à faire'],
    ['needs-permission', 'Sauvegarde en pause'],
  ] as const)('badge with the folder %s', async (state, label) => {
    const { services } = withBackup(state, async () => true);
    const h = await WorkspaceHarness.open(coupleWithChildren, { services });
    expect(workspaceBadge(h.api.view, h.api.record).label).toBe(label);
  });

  it('writes the pending backup at once when the workspace closes', async () => {
    const { services, writes } = withBackup('ready', async () => true);
    const h = await WorkspaceHarness.open(coupleWithChildren, { services });
    h.ops.editIdentity('patient', 'lastName', 'A');
    await h.controller.close();
    expect(writes).toHaveLength(1);
    // Closed: further edits are not taken.
    h.ops.editIdentity('patient', 'lastName', 'B');
    expect(h.person('patient').data.metadata.identity.lastName).toBe('A');
  });

  it('keeps one backup file per record, named by the storage engine without the patient’s name', async () => {
    const folder = new Map<string, string>();
    const host: FileHost = {
      isDesktopShell: () => true,
      saveDossierFile: async () => true,
      backupFolderAvailable: () => true,
      chooseFolder: async () => null,
      checkFolder: async () => 'ready',
      requestFolderPermission: async () => 'granted',
      writeFileInFolder: async (_folder, name, text) => {
        folder.set(name, text);
      },
      alert: () => undefined,
    } as FileHost;
    await setSetting(SETTING.backupFolder, { nativePath: '/sauvegardes' });
    const services = fakeServices({ records: [recordOf(coupleWithChildren)] });
    services.backup.readBackupState = async () => ({ state: 'ready', handle: { nativePath: '/sauvegardes' }, folderName: 'sauvegardes' });
    services.backup.runBackup = (record, genogram) => runBackup(record, genogram, host);
    const h = await WorkspaceHarness.open(coupleWithChildren, { services });
    h.ops.editIdentity('patient', 'lastName', 'Dupont');
    await h.advance(2100);
    h.ops.editIdentity('patient', 'firstName', 'Zoé');
    await h.advance(2100);
    expect(folder.size).toBe(1);
    const [name] = folder.keys();
    expect(name).not.toMatch(/dupont|zoe|alice|martin/i);
    expect(JSON.parse(folder.get(name)!)).toMatchObject({ patientId: HARNESS_RECORD_ID, firstName: 'Zoé', lastName: 'Dupont' });
  });
});

describe('building', () => {
  it('shows the builder’s refusal and changes nothing', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    const before = h.document;
    expect(h.ops.addRelative('patient', 'pere', {}, 'halo')).toBeNull();
    expect(h.messages[0]).toMatch(/^Impossible d’ajouter cette relation : /);
    expect(h.document).toBe(before);
  });

  it('completes link mode on a second person, keeping the start person’s role, and refuses the start person itself', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren);
    h.ops.selectPerson('patient');
    h.ops.startLinkMode({ kind: 'direct', value: 'violence-physique', label: 'Violence physique', direction: 'bToA' });
    h.ops.selectPerson('patient');
    expect(h.api.view.pendingLinkMessage).toBe('Choisissez une autre personne que celle de départ.');
    h.ops.selectPerson('node-2');
    expect(h.api.view.pendingLink).toBeNull();
    const link = h.document.edges.at(-1) as Link;
    // The father is the older generation: the link starts from him, and the patient stays the victim.
    expect(link).toMatchObject({ source: 'node-2', target: 'patient', data: { emotionalType: 'violence-physique', direction: 'aToB' } });
  });

  it('asks before deleting, naming the person or "cette personne" under anonymisation', async () => {
    const h = await WorkspaceHarness.open(coupleWithChildren, { answer: () => false });
    await h.ops.deletePerson('node-8');
    h.anonymise('codes');
    await h.ops.deletePerson('node-8');
    expect(h.questions).toEqual([
      'Supprimer Paul Martin du génogramme\u00a0? Le lien qui la rattache à sa famille disparaît avec elle.',
      'Supprimer cette personne du génogramme\u00a0? Le lien qui la rattache à sa famille disparaît avec elle.',
    ]);
    expect(h.document.nodes.some((n) => n.id === 'node-8')).toBe(true);
  });
});

describe('half-sibling connectors', () => {
  function withOldSiblingLink(): GenogramDocument {
    const sibling: Link = {
      id: 'edge-14',
      source: 'patient',
      target: 'node-8',
      sourceHandle: 'right',
      targetHandle: 'left',
      type: 'relation',
      data: { structuralType: 'germain' },
    };
    return { ...remarriageWithHalfSiblings, edges: [...remarriageWithHalfSiblings.edges, sibling], nextId: 15 };
  }

  it('asks before removing links when the safety copy was not written, and changes nothing on no', async () => {
    const h = await WorkspaceHarness.open(withOldSiblingLink(), { answer: () => false });
    h.services.files.saveDossierFile = async () => false;
    const before = h.document;
    await h.ops.linkHalfSiblings();
    expect(h.questions).toEqual([expect.stringMatching(/copie de sécurité/)]);
    expect(h.document).toBe(before);
    expect(h.services.state.settings.has('journal-migration-fratrie')).toBe(false);
  });

  it('says the copy was written only when it was', async () => {
    const h = await WorkspaceHarness.open(withOldSiblingLink());
    await h.ops.linkHalfSiblings();
    expect(h.questions).toEqual([]);
    expect(h.messages[0]).toMatch(/Une sauvegarde du dossier a été téléchargée/);
    expect(h.document.edges.some((l) => l.id === 'edge-14')).toBe(false);
  });
});

describe('opening', () => {
  it('says why a record cannot be opened', async () => {
    const services = fakeServices();
    services.records.getPatient = async () => {
      throw new Error('déchiffrement impossible');
    };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const h = new WorkspaceHarness({ services });
    expect(await h.controller.open('x')).toBe(false);
    expect(h.messages).toEqual(['Ouverture du dossier impossible : déchiffrement impossible']);
  });

  it('raises a stored counter that would hand out an existing id', async () => {
    const h = await WorkspaceHarness.open({ ...buildExampleFamily(), nextId: 2 });
    const largest = Math.max(...h.document.nodes.map((n) => Number(/-(\d+)$/.exec(n.id)?.[1] ?? 0)));
    const id = h.ops.addRelative('patient', 'conjoint', { gender: 'homme' }, 'sheet');
    expect(id).not.toBeNull();
    expect(Number(/-(\d+)$/.exec(id!)?.[1])).toBeGreaterThan(largest);
    expect(h.document.nodes.filter((n) => n.id === id)).toHaveLength(1);
  });
});
