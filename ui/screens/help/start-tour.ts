// Starting a guided tour, from the home screen or from a workspace. A tour played on the home screen starts at
// once (a workspace goes back to the list); a tour played in a dossier runs on the example dossier, put back to its
// built state first so that what one tour changed (a partner added, a name typed) never carries into the next.
import type { AppServices } from '../root/services.ts';
import { openExampleDossier } from './example-dossier.ts';
import type { TourPosition } from './TourOverlay.tsx';
import { tourScreen } from './tours.ts';

export interface TourStartContext {
  readonly services: AppServices;
  /** The record shown in a workspace, or null on the home screen. */
  readonly openRecord: string | null;
  /**
   * Stops the open workspace's edits and waits until what it was saving is stored, so that nothing it still holds
   * is written over the example once that is rebuilt.
   */
  readonly settleWorkspace: () => Promise<void>;
  readonly setTour: (position: TourPosition) => void;
  /** Shows the record in a freshly opened workspace (even when it is the one already shown), or the list for null. */
  readonly showRecord: (id: string | null) => void;
  /** False once a later start or a lock has superseded this one. */
  readonly stillWanted: () => boolean;
}

/** Starts the tour of a guide section; an unknown section starts nothing. Resolves once the tour is set (or given up). */
export async function startTour(sectionId: string, context: TourStartContext): Promise<void> {
  const screen = tourScreen(sectionId);
  if (screen === null) return;
  const start = { section: sectionId, index: 0 };
  if (screen === 'accueil') {
    context.setTour(start);
    if (context.openRecord !== null) context.showRecord(null);
    return;
  }
  const from = context.openRecord;
  if (from !== null) await context.settleWorkspace();
  let id: string;
  try {
    id = await openExampleDossier(context.services, { restore: true });
  } catch {
    // Already in the console and the journal. The screen stays as it was; a workspace whose edits were stopped
    // is opened again, so it takes edits once more.
    if (from !== null && context.stillWanted()) context.showRecord(from);
    return;
  }
  if (!context.stillWanted()) return;
  context.setTour(start);
  context.showRecord(id);
}
