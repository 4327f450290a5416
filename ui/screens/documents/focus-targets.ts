// Where the focus goes when a document dialog closes and the menu entry that opened it is gone: the action menu's
// button, which the dialogs are opened from.
export function actionMenuButton(): HTMLElement | null {
  return globalThis.document?.querySelector<HTMLElement>('[data-visite="menu-actions"]') ?? null;
}
