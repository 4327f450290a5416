// The api the canvas draws. A change of field values (a key typed in a name, a date) reaches the canvas in a
// transition just after the field itself is drawn: drawing a few hundred symbols and lines again inside every
// keystroke would make typing lag behind the fingers. Everything else (selection, drags, layout, undo, folding)
// reaches the canvas at once, and the canvas never goes back to an api older than the one it drew.
import { startTransition, useEffect, useState } from 'react';
import type { WorkspaceApi } from './contracts.ts';

export function useCanvasApi(api: WorkspaceApi, fieldChange: boolean): WorkspaceApi {
  const [drawn, setDrawn] = useState(api);
  // Urgent changes are drawn in this very render (React renders again at once with the new state).
  if (!fieldChange && drawn !== api) setDrawn(api);
  useEffect(() => {
    if (drawn !== api) startTransition(() => setDrawn(api));
  }, [api, drawn]);
  return fieldChange ? drawn : api;
}
