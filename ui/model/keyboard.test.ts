import { describe, expect, it } from 'vitest';
import { keyCommand, neighbourPerson, type ArrowKey, type KeyPress, type KeyState } from './keyboard.ts';
import { person, placed, union } from './test-helpers.ts';

const idle: KeyState = {
  inTextField: false,
  focusInCanvas: true,
  linkMode: false,
  haloMenuOpen: false,
  sheetOpen: false,
  helpOpen: false,
  printPreviewOpen: false,
  analysisOpen: false,
  analysisHighlight: false,
  layersOpen: false,
  personSelected: false,
  linkSelected: false,
};

describe('key commands', () => {
  it.each<[string, KeyPress, Partial<KeyState>, ReturnType<typeof keyCommand>]>([
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, {}, { type: 'undo' }],
    ['Cmd+Z upper case', { key: 'Z', metaKey: true }, {}, { type: 'undo' }],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }, {}, { type: 'redo' }],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, {}, { type: 'redo' }],
    ['Ctrl+Z in a text field is the field’s own', { key: 'z', ctrlKey: true }, { inTextField: true }, undefined],
    ['plain Z', { key: 'z' }, {}, undefined],
    ['Escape in link mode, before all', { key: 'Escape' }, { linkMode: true, haloMenuOpen: true, sheetOpen: true }, { type: 'cancelLinkMode', exclusive: true }],
    ['Escape with a halo menu', { key: 'Escape' }, { haloMenuOpen: true, sheetOpen: true }, { type: 'closeHaloMenu', exclusive: true }],
    ['Escape with the sheet', { key: 'Escape' }, { sheetOpen: true, personSelected: true }, { type: 'closeSheet' }],
    ['Escape with the sheet under help', { key: 'Escape' }, { sheetOpen: true, helpOpen: true, personSelected: true }, undefined],
    ['Escape with a highlighted analysis', { key: 'Escape' }, { analysisOpen: true, analysisHighlight: true }, { type: 'clearAnalysisHighlight' }],
    ['Escape with the analysis panel', { key: 'Escape' }, { analysisOpen: true }, { type: 'closeAnalysis' }],
    ['Escape with the analysis under the print preview', { key: 'Escape' }, { analysisOpen: true, printPreviewOpen: true }, undefined],
    ['Escape with a link sheet, before the panels', { key: 'Escape' }, { linkSelected: true, layersOpen: true }, { type: 'closeLinkSheet' }],
    ['Escape with a link sheet under the print preview', { key: 'Escape' }, { linkSelected: true, printPreviewOpen: true }, undefined],
    ['Escape with the layers panel', { key: 'Escape' }, { layersOpen: true }, { type: 'closeLayers' }],
    ['Escape with a selected person', { key: 'Escape' }, { personSelected: true }, { type: 'clearSelection' }],
    ['Escape in a text field still closes the sheet', { key: 'Escape' }, { inTextField: true, sheetOpen: true }, { type: 'closeSheet' }],
    ['Escape with nothing open', { key: 'Escape' }, {}, undefined],
    ['Delete with a selected person', { key: 'Delete' }, { personSelected: true, linkSelected: true }, { type: 'deletePerson' }],
    ['Backspace with a selected link', { key: 'Backspace' }, { linkSelected: true }, { type: 'deleteLink' }],
    ['Delete outside the canvas', { key: 'Delete' }, { focusInCanvas: false, personSelected: true }, undefined],
    ['Backspace in a text field', { key: 'Backspace' }, { inTextField: true, personSelected: true }, undefined],
    ['Enter on a person', { key: 'Enter' }, { focusedNode: 'person' }, { type: 'activateNode' }],
    ['Space on a union', { key: ' ' }, { focusedNode: 'union' }, { type: 'activateNode' }],
    ['Space typed in the name field', { key: ' ' }, { focusedNode: 'person', inTextField: true }, undefined],
    ['Enter without a focused node', { key: 'Enter' }, {}, undefined],
    ['an arrow with a selected person', { key: 'ArrowDown' }, { focusedNode: 'person', personSelected: true }, { type: 'moveFocus', key: 'ArrowDown', selectionFollows: true }],
    ['an arrow in link mode', { key: 'ArrowLeft' }, { focusedNode: 'person', personSelected: true, linkMode: true }, { type: 'moveFocus', key: 'ArrowLeft', selectionFollows: false }],
    ['an arrow in the name field moves the cursor', { key: 'ArrowLeft' }, { focusedNode: 'person', inTextField: true }, undefined],
    ['an arrow on a union', { key: 'ArrowUp' }, { focusedNode: 'union' }, undefined],
  ])('%s', (_name, press, state, expected) => {
    expect(keyCommand(press, { ...idle, ...state })).toEqual(expected);
  });
});

describe('neighbour person', () => {
  //   row −230:        a(−100)             b(300)
  //   row 0:    l(−200)      s(0)    r1(150)    r2(400)      (u: a union at 50)
  //   row 230:                 c(−120)
  //   row 460:                    d(10)
  const persons = [
    placed(person('a'), -100, -230),
    placed(person('b'), 300, -230),
    placed(person('l'), -200, 0),
    placed(person('s'), 0, 0),
    placed(union('u'), 50, 0),
    placed(person('r2'), 400, 0),
    placed(person('r1'), 150, 0.5),
    placed(person('c'), -120, 230),
    placed(person('d'), 10, 460),
  ];

  it.each<[ArrowKey, string, string]>([
    ['ArrowRight', 's', 'r1'],
    ['ArrowLeft', 's', 'l'],
    ['ArrowLeft', 'l', 'l'],
    ['ArrowUp', 's', 'a'],
    ['ArrowDown', 's', 'c'],
    ['ArrowDown', 'c', 'd'],
    ['ArrowDown', 'd', 'd'],
    ['ArrowUp', 'r2', 'b'],
  ])('%s from %s → %s', (key, from, expected) => {
    expect(neighbourPerson(persons, from, key)).toBe(expected);
  });

  it('breaks ties by document order', () => {
    const row = [placed(person('s'), 0, 0), placed(person('x'), -50, 100), placed(person('y'), 50, 100)];
    expect(neighbourPerson(row, 's', 'ArrowDown')).toBe('x');
  });
});
