// Public surface of the genogram model.
export * from './types.ts';
export * from './factories.ts';
export * from './document-queries.ts';
export * from './normalize.ts';
export * from './prune.ts';
export * from './couple-fields.ts';
export * from './ids.ts';
export * from './document.ts';
export * from './freeze.ts';
export * from './relationship-builder.ts';
export { generationsOf } from './generations.ts';
export * from './invariants.ts';
export * from './history.ts';
export * from './keyboard.ts';
export * from './accessible-descriptions.ts';
export * from './households.ts';
export * from './enumeration-labels.ts';
