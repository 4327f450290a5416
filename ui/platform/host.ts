// The single place that tells the desktop shell from a browser.

/** Name of the shell's script message handler (`window.webkit.messageHandlers.<name>`). */
export const SHELL_BRIDGE_NAME = 'vididezida';
/** The shell serves the interface from its own URL scheme. */
export const SHELL_PROTOCOL = 'vididezida:';

/** The shell's message handler: one reply promise per message. */
export interface ShellMessageHandler {
  postMessage(message: { cmd: string; args?: Record<string, unknown> }): Promise<unknown>;
}

interface ShellWindow {
  webkit?: { messageHandlers?: Record<string, ShellMessageHandler | undefined> };
}

/** The shell's message handler, or null in a browser. */
export function shellMessageHandler(): ShellMessageHandler | null {
  if (typeof window === 'undefined') return null;
  const handler = (window as unknown as ShellWindow).webkit?.messageHandlers?.[SHELL_BRIDGE_NAME];
  return handler && typeof handler.postMessage === 'function' ? handler : null;
}

export function isDesktopShell(): boolean {
  return shellMessageHandler() !== null;
}

/**
 * The boot-time test: the bridge is present, or the page comes from the shell's scheme. The second half matters
 * when the bridge is not yet injected; any service worker must still be removed then.
 */
export function isDesktopShellAtBoot(): boolean {
  if (isDesktopShell()) return true;
  return typeof location !== 'undefined' && location.protocol === SHELL_PROTOCOL;
}

/** True on macOS, where the updater installs differently. */
export function isMacPlatform(): boolean {
  return typeof navigator !== 'undefined' && /mac/i.test(navigator.platform ?? '');
}
