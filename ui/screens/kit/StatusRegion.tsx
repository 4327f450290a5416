// One polite live region for the whole interface: `announce(text)` has screen readers say it without moving focus.
import { createContext, useCallback, useContext, useRef, useState, type ReactNode } from 'react';

export type Announce = (text: string) => void;

const AnnounceContext = createContext<Announce | null>(null);

export function StatusRegion({ children }: { children?: ReactNode }) {
  const [text, setText] = useState('');
  const generation = useRef(0);
  const announce = useCallback<Announce>((next) => {
    // Emptied first, then filled on the next frame: the same text said twice is announced twice.
    const mine = ++generation.current;
    setText('');
    const fill = () => {
      if (generation.current === mine) setText(next);
    };
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(fill);
    else setTimeout(fill, 0);
  }, []);
  return (
    <AnnounceContext.Provider value={announce}>
      {children}
      <div role="status" aria-live="polite" aria-atomic="true" className="kit-visually-hidden" data-kit-status="">
        {text}
      </div>
    </AnnounceContext.Provider>
  );
}

export function useAnnounce(): Announce {
  const announce = useContext(AnnounceContext);
  if (!announce) throw new Error('useAnnounce outside StatusRegion');
  return announce;
}
