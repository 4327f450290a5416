// The full-window gates (set-up portal, lock screen) keep focus inside their card like a modal, without Escape.
import { useRef } from 'react';
import { useFocusTrap } from '../kit/focus-trap.ts';

export function useGateCard<T extends HTMLElement>() {
  const card = useRef<T>(null);
  useFocusTrap(card);
  return card;
}
