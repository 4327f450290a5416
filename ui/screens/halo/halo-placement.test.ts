import { describe, expect, it } from 'vitest';
import { createPersonNode } from '../../model/index.ts';
import { haloPlacement } from './halo-placement.ts';

function person(fields: { birthDate?: string; deathDate?: string }, pinned = false) {
  const node = createPersonNode('node-2', { firstName: 'Renée', lastName: 'Exemple', gender: 'femme' });
  const { metadata } = node.data;
  const identity = { ...metadata.identity, ...fields, isDeceased: fields.deathDate !== undefined };
  return { ...node, data: { ...node.data, metadata: { ...metadata, identity, pinned } } };
}

describe('where the halo stands around a person', () => {
  // The dates stand 14 canvas units above the symbol box, 26 when stacked on two lines; the padlock 6.
  it.each([
    ['nothing above the symbol', person({}), 1, 14],
    ['a birth year, natural size', person({ birthDate: '1933' }), 1, 20],
    ['a birth year, zoomed in twice', person({ birthDate: '1933' }), 2, 34],
    ['a birth year, zoomed out', person({ birthDate: '1933' }), 0.5, 14],
    ['stacked dates, natural size', person({ birthDate: '~1933', deathDate: '2018' }), 1, 32],
    ['stacked dates, zoomed in twice', person({ birthDate: '~1933', deathDate: '2018' }), 2, 58],
    ['stacked dates, zoomed out', person({ birthDate: '~1933', deathDate: '2018' }), 0.5, 20],
    ['a padlock only, zoomed in twice', person({}, true), 2, 18],
  ])('with %s, the parents button keeps clear of the labels above the symbol', (_case, node, zoom, parents) => {
    const place = haloPlacement(node, zoom);
    expect(place.parents).toBeCloseTo(parents);
    // The actions toolbar stays one button's height plus a gap above the parents button.
    expect(place.actions - place.parents).toBe(38);
  });

  it.each([0.5, 1, 2])('centres the side groups on the symbol at zoom %s', (zoom) => {
    expect(haloPlacement(person({ birthDate: '1933' }), zoom).symbolMiddle).toBe(30 * zoom);
  });
});
