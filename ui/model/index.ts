// Public surface of the genogram model.
export * from './types.ts';
export * from './factories.ts';
export * from './document-queries.ts';
export * from './freeze.ts';
