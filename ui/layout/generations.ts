/**
 * Generations, as the layout reads them: the model owns the numbering (`assignGenerations`), and the layout's rows
 * are its generations.
 */
export { type Generations, assignGenerations } from '../model/generations.ts';
