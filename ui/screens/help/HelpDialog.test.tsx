// @vitest-environment happy-dom
import { fireEvent, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { setLocale, translate } from '../../i18n/index.ts';
import { legendLabel, legendSamples } from '../../render/index.ts';
import { renderWithServices } from '../test-support/render.tsx';
import type { WorkspaceApi } from '../workspace/contracts.ts';
import { HelpDialog } from './HelpDialog.tsx';

// A dictionary that may carry one more gesture than the reference texts.
const extra = vi.hoisted(() => ({ gesture: null as string | null }));
vi.mock('../../i18n/index.ts', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../i18n/index.ts')>();
  return {
    ...real,
    translate: (key: string, params?: Record<string, string | number>) =>
      key === 'aide.gestes.5' && extra.gesture !== null ? extra.gesture : real.translate(key, params),
  };
});

afterEach(() => {
  extra.gesture = null;
  setLocale('fr');
});

/** An opener button and the dialog it opens, as the workspace has them. */
function Opener({ onOpenGuide = () => undefined }: { onOpenGuide?: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Aide et légende
      </button>
      {open && <HelpDialog workspace={{} as WorkspaceApi} onClose={() => setOpen(false)} onOpenGuide={onOpenGuide} />}
    </>
  );
}

async function openHelp(onOpenGuide?: () => void) {
  const result = renderWithServices(<Opener onOpenGuide={onOpenGuide} />);
  const opener = screen.getByRole('button', { name: 'Aide et légende' });
  await result.user.click(opener);
  const dialog = screen.getByRole('dialog', { name: translate('aide.titre') });
  return { ...result, opener, dialog };
}

const sectionList = (dialog: HTMLElement, title: string) => {
  const region = within(dialog).getByRole('region', { name: title });
  return within(region).getByRole('list');
};

describe('the help dialog', () => {
  it('is titled without its light-bulb sign, and lists the steps in order, the gestures and the things to know', async () => {
    const { dialog } = await openHelp();
    expect(dialog.querySelector('.help-bulb')?.getAttribute('aria-hidden')).toBe('true');

    const steps = sectionList(dialog, 'Prise en main');
    expect(steps.tagName).toBe('OL');
    expect(within(steps).getAllByRole('listitem')).toHaveLength(10);
    expect(within(sectionList(dialog, 'Gestes')).getAllByRole('listitem')).toHaveLength(4);
    expect(within(sectionList(dialog, 'Bon à savoir')).getAllByRole('listitem')).toHaveLength(5);
  });

  it('draws the inline markup of the texts as emphasis, never as literal asterisks', async () => {
    const { dialog } = await openHelp();
    const first = within(sectionList(dialog, 'Prise en main')).getAllByRole('listitem')[0];
    expect(first.querySelector('strong')?.textContent).toBe('patient (cas index)');
    const dates = within(sectionList(dialog, 'Prise en main')).getAllByRole('listitem')[5];
    expect([...dates.querySelectorAll('em')].map((e) => e.textContent)).toEqual(['1980', 'vers 1980', 'avant 1982', '12/05/1980']);
    expect(dialog.textContent).not.toContain('*');
  });

  it('shows a fifth gesture when the dictionary adds one, and nothing else changes', async () => {
    extra.gesture = 'Un **cinquième** geste.';
    const { dialog } = await openHelp();
    const gestures = within(sectionList(dialog, 'Gestes')).getAllByRole('listitem');
    expect(gestures).toHaveLength(5);
    expect(gestures[4].textContent).toBe('Un cinquième geste.');
    expect(within(sectionList(dialog, 'Prise en main')).getAllByRole('listitem')).toHaveLength(10);
    expect(within(sectionList(dialog, 'Bon à savoir')).getAllByRole('listitem')).toHaveLength(5);
  });

  it('shows every legend sample in the order of the sample table, with its label, 26 px high at its own width', async () => {
    const { dialog } = await openHelp();
    const samples = legendSamples();
    const items = within(sectionList(dialog, 'Légende des symboles')).getAllByRole('listitem');
    expect(items.map((item) => item.getAttribute('data-legende'))).toEqual(samples.map((s) => s.key));
    expect(items.map((item) => item.querySelector(':scope > span')?.textContent)).toEqual(samples.map(legendLabel));
    items.forEach((item, index) => {
      const drawing = item.querySelector('svg')!;
      expect(drawing.getAttribute('aria-hidden')).toBe('true');
      expect(drawing.getAttribute('height')).toBe('26');
      expect(drawing.getAttribute('width')).toBe(String(samples[index].width ?? 30));
      expect(drawing.children.length).toBeGreaterThan(0);
    });
    // The arrowheads of the abuse samples are defined and referenced under the dialog's own ids.
    const arrow = dialog.querySelector('[data-legende="violence-physique"] marker');
    expect(arrow?.id).toBe('aide-lg-vph');
    expect(dialog.querySelector('[data-legende="violence-physique"] path[marker-end]')?.getAttribute('marker-end')).toBe('url(#aide-lg-vph)');
  });

  it('follows the language', async () => {
    setLocale('en');
    const { dialog } = await openHelp();
    expect(dialog).toHaveProperty('textContent', expect.stringContaining(translate('aide.legende.titre')));
    expect(within(dialog).getByRole('button', { name: translate('aide.fermerAria') })).toBeTruthy();
    expect(dialog.textContent).not.toMatch(/aide\.|notation\./);
  });

  it('closes on Escape, on "Fermer" and on a click of the backdrop, giving the focus back to its opener', async () => {
    const { user, opener, dialog } = await openHelp();
    expect(dialog.contains(document.activeElement)).toBe(true);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);

    await user.click(opener);
    await user.click(screen.getByRole('button', { name: "Fermer l'aide" }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);

    await user.click(opener);
    fireEvent.mouseDown(screen.getByRole('dialog').parentElement!);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('keeps Tab inside while open', async () => {
    const { user, dialog } = await openHelp();
    for (let i = 0; i < 4; i++) {
      await user.tab();
      expect(dialog.contains(document.activeElement)).toBe(true);
    }
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    await user.tab({ shift: true });
    expect(dialog.contains(document.activeElement)).toBe(true);
  });

  it('hands over to the guide', async () => {
    const onOpenGuide = vi.fn();
    const { user, dialog } = await openHelp(onOpenGuide);
    await user.click(within(dialog).getByRole('button', { name: 'Guide d’utilisation' }));
    expect(onOpenGuide).toHaveBeenCalledTimes(1);
  });
});
