// Public surface of the genogram model.
export * from './types.ts';
