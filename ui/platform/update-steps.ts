// The update steps the settings show inside the desktop shell: checking, the offered version, installing, and
// their outcome. Framework-free so the settings section only renders `UpdateState` and calls the two actions.
import { recordError } from '../core/error-journal.ts';
import { translate } from '../i18n/index.ts';
import type { OfferedUpdate } from './updater.ts';

export const UPDATE_STEPS = ['verification', 'aucune', 'disponible', 'telechargement', 'installee', 'erreur'] as const;
export type UpdateStep = (typeof UPDATE_STEPS)[number];

export interface UpdateState {
  readonly step: UpdateStep | null;
  /** The offered or installed version, or the error's message. */
  readonly detail: string | null;
}

const STEP_COLOURS: Record<UpdateStep, string> = {
  verification: '#374151',
  aucune: '#374151',
  disponible: '#374151',
  telechargement: '#374151',
  installee: '#166534',
  erreur: '#dc2626',
};

/** The status line of a step: its text and colour; null before the first check. */
export function updateStatusLine(state: UpdateState): { text: string; colour: string } | null {
  if (!state.step) return null;
  const text = translate(`maj.${state.step}`, state.detail === null ? undefined : { detail: state.detail });
  return { text, colour: STEP_COLOURS[state.step] };
}

/** While a step runs, the buttons are disabled so that only one updater call is under way. */
export function updateBusy(state: UpdateState): boolean {
  return state.step === 'verification' || state.step === 'telechargement';
}

export interface UpdateControllerDeps {
  /** Loads the updater front-end; by default the module above, on demand. */
  loadUpdater?: () => Promise<{ check(): Promise<OfferedUpdate | null> }>;
  /** Journals a failure; by default the error journal. */
  journal?: (type: string, message: string) => void;
}

export interface UpdateController {
  state(): UpdateState;
  subscribe(listener: () => void): () => void;
  check(): Promise<void>;
  install(): Promise<void>;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export function createUpdateController(deps: UpdateControllerDeps = {}): UpdateController {
  const loadUpdater = deps.loadUpdater ?? (() => import('./updater.ts'));
  const journal = deps.journal ?? ((type, message) => recordError({ type, message }));
  let state: UpdateState = { step: null, detail: null };
  let offered: OfferedUpdate | null = null;
  const listeners = new Set<() => void>();

  const set = (step: UpdateStep, detail: string | null = null) => {
    state = { step, detail };
    for (const listener of [...listeners]) listener();
  };
  const fail = (error: unknown) => {
    const message = messageOf(error);
    journal('mise-a-jour', message);
    set('erreur', message);
  };

  return {
    state: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async check() {
      if (updateBusy(state)) return;
      set('verification');
      offered = null;
      try {
        const updater = await loadUpdater();
        const found = await updater.check();
        if (found) {
          offered = found;
          set('disponible', found.version);
        } else {
          set('aucune');
        }
      } catch (error) {
        fail(error);
      }
    },
    async install() {
      const update = offered;
      if (!update || updateBusy(state)) return;
      set('telechargement', update.version);
      try {
        await update.downloadAndInstall();
        offered = null;
        set('installee', update.version);
      } catch (error) {
        fail(error);
      }
    },
  };
}
