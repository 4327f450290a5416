// A side panel opened from its toolbar toggle takes the focus on its first control, so that a keyboard user reaches
// it at once instead of tabbing through the whole canvas that lies before it in the page. Closing gives the focus
// back to the toggle (the kit's panel frame does that).
import { useEffect, useRef } from 'react';
import { focusableIn } from '../kit/index.ts';

export function useFocusOnOpen<T extends HTMLElement>() {
  const content = useRef<T>(null);
  useEffect(() => {
    const box = content.current;
    if (!box) return;
    const first = focusableIn(box)[0] ?? box.closest('aside')?.querySelector<HTMLElement>('button');
    first?.focus();
  }, []);
  return content;
}
