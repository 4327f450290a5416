import { translate } from '../i18n/index.ts';
import { dossierProblem, type TextRef } from './dossier-problems.ts';

export { IMPORT_LIMITS, type TextRef } from './dossier-problems.ts';

/** The interface text of a text reference, its text parameters worded first. */
export function textOf(ref: TextRef): string {
  if (!ref.params) return translate(ref.key);
  const params: Record<string, string | number> = {};
  for (const [name, value] of Object.entries(ref.params)) params[name] = typeof value === 'object' ? textOf(value) : value;
  return translate(ref.key, params);
}

/** Checks a parsed dossier file; null when it may be used, else the first problem as an interface text. */
export function validateDossier(file: unknown): string | null {
  const problem = dossierProblem(file);
  return problem ? textOf(problem) : null;
}
