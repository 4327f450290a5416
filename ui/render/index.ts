// Public surface of the notation and rendering module: symbol and link geometry, drawing primitives, the SVG
// document and its legend.
export * from './constants.ts';
export type * from './primitives.ts';
export type * from './types.ts';
export { estimatedTextWidth } from './text-width.ts';
export * from './person-geometry.ts';
export * from './person-notation.ts';
export * from './person-drawing.ts';
export * from './link-style.ts';
export * from './link-geometry.ts';
export * from './link-texts.ts';
export * from './link-roles.ts';
export * from './couple-geometry.ts';
export * from './link-offsets.ts';
export * from './link-drawing.ts';
export * from './link-layer.ts';
export * from './skeleton.ts';
export * from './reconcile.ts';
export * from './legend.ts';
export { escapeXml, escapeAttribute, primitiveMarkup, arrowMarkerMarkup } from './svg-markup.ts';
export * from './svg-document.ts';
