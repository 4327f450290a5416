// @vitest-environment happy-dom
import { act, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { useReturnFocus, type ReturnFocusOptions } from './use-return-focus.ts';

function Frame({ options, onRemoved }: { options: ReturnFocusOptions; onRemoved?: () => void }) {
  const frame = useRef<HTMLElement>(null);
  useReturnFocus(frame, () => document.getElementById('retour'), options);
  return (
    <aside ref={frame} aria-label="Fiche">
      <button type="button" onClick={onRemoved}>
        Fermer
      </button>
    </aside>
  );
}

/** A target, an element elsewhere, and the frame; `closeTo` is where the close handler puts the focus afterwards. */
function Screen({ options, target = true, closeTo }: { options: ReturnFocusOptions; target?: boolean; closeTo?: string }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      {target && (
        <button type="button" id="retour">
          Symbole
        </button>
      )}
      <button type="button" id="ailleurs">
        Ailleurs
      </button>
      {open && (
        <Frame
          options={options}
          onRemoved={() => {
            act(() => setOpen(false));
            if (closeTo) document.getElementById(closeTo)?.focus();
          }}
        />
      )}
    </>
  );
}

const focusedName = () => (document.activeElement as HTMLElement | null)?.textContent?.trim() ?? '';

describe('focus given back when a frame goes away', () => {
  it.each([
    ['at once', {}, true],
    ['deferred: not before the update is over', { deferred: true }, false],
  ])('%s', (_case, options, targetFocusedAtOnce) => {
    render(<Screen options={options} />);
    const close = screen.getByRole('button', { name: 'Fermer' });
    close.focus();
    act(() => close.click());
    // Right after the removal the deferred hook has not chosen yet.
    expect(screen.queryByRole('complementary')).toBeNull();
    expect(document.activeElement === screen.getByRole('button', { name: 'Symbole' })).toBe(targetFocusedAtOnce);
  });

  it('deferred: a focus placed by the closing code itself is kept, and the target is never focused in between', async () => {
    render(<Screen options={{ deferred: true }} closeTo="ailleurs" />);
    const target = screen.getByRole('button', { name: 'Symbole' });
    const focused = vi.fn();
    target.addEventListener('focus', focused);
    const close = screen.getByRole('button', { name: 'Fermer' });
    close.focus();
    close.click();
    await Promise.resolve();
    expect(focusedName()).toBe('Ailleurs');
    expect(focused).not.toHaveBeenCalled();
  });

  it.each([
    ['the target when it can take the focus', true, 'Symbole', 0],
    ['the fallback, with the document, when the target is gone', false, 'Ailleurs', 1],
  ])('deferred: gives the focus to %s', async (_case, target, expected, fallbacks) => {
    const fallback = vi.fn((doc: Document) => doc.getElementById('ailleurs')?.focus());
    render(<Screen options={{ deferred: true, fallback }} target={target} />);
    const close = screen.getByRole('button', { name: 'Fermer' });
    close.focus();
    close.click();
    await Promise.resolve();
    expect(focusedName()).toBe(expected);
    expect(fallback).toHaveBeenCalledTimes(fallbacks);
    if (fallbacks) expect(fallback).toHaveBeenCalledWith(document);
  });

  it('leaves alone a focus that was never in the frame', () => {
    render(<Screen options={{}} />);
    const elsewhere = screen.getByRole('button', { name: 'Ailleurs' });
    elsewhere.focus();
    // Removed from outside, e.g. by a press on the page.
    act(() => screen.getByRole('button', { name: 'Fermer' }).click());
    expect(document.activeElement).toBe(elsewhere);
  });
});
