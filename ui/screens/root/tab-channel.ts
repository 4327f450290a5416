// Tabs of the web host share one vault state: a lock in one tab locks every tab, a vault made in one tab sends the
// others from the set-up portal to the lock screen, and a changed auto-lock delay applies in all of them. Only
// these notices cross; no key or passphrase ever does.

export type TabMessage = { type: 'verrou' } | { type: 'coffre-cree' } | { type: 'delai', minutes: number };

export interface TabChannel {
  post(message: TabMessage): void;
  /** Listens to the other tabs (never to this one's own posts); returns the function that stops listening. */
  subscribe(listener: (message: TabMessage) => void): () => void;
}

export const TAB_CHANNEL_NAME = 'vididezida-coffre';

function isTabMessage(value: unknown): value is TabMessage {
  if (typeof value !== 'object' || value === null) return false;
  const { type, minutes } = value as { type?: unknown; minutes?: unknown };
  if (type === 'verrou' || type === 'coffre-cree') return true;
  return type === 'delai' && typeof minutes === 'number' && Number.isFinite(minutes);
}

/** The channel between the tabs of this origin, or null where there is none (the shell has one window). */
export function browserTabChannel(): TabChannel | null {
  if (typeof BroadcastChannel !== 'function') return null;
  let channel: BroadcastChannel;
  try {
    channel = new BroadcastChannel(TAB_CHANNEL_NAME);
  } catch {
    return null;
  }
  return {
    post(message) {
      try {
        channel.postMessage(message);
      } catch (error) {
        console.error('Message aux autres onglets impossible :', error);
      }
    },
    subscribe(listener) {
      const onMessage = (event: MessageEvent) => {
        if (isTabMessage(event.data)) listener(event.data);
      };
      channel.addEventListener('message', onMessage);
      return () => channel.removeEventListener('message', onMessage);
    },
  };
}

/** Tabs in one test: every channel made by one bus hears the posts of the others. */
export function memoryTabBus(): { channel(): TabChannel } {
  const listeners = new Set<{ owner: object; listener: (message: TabMessage) => void }>();
  return {
    channel() {
      const owner = {};
      return {
        post(message) {
          for (const entry of [...listeners]) if (entry.owner !== owner) entry.listener(message);
        },
        subscribe(listener) {
          const entry = { owner, listener };
          listeners.add(entry);
          return () => {
            listeners.delete(entry);
          };
        },
      };
    },
  };
}
