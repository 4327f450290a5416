// @vitest-environment happy-dom
import { act, screen, waitFor } from '@testing-library/react';
import { useRef, useState } from 'react';
import { describe, expect, it } from 'vitest';
import { renderWithServices } from '../test-support/render.tsx';
import { Collapsible } from './Collapsible.tsx';
import { emergencySheetDate } from './EmergencySheet.tsx';
import { FuzzyDateField } from './FuzzyDateField.tsx';
import { SidePanel } from './SidePanel.tsx';
import { useAnnounce } from './StatusRegion.tsx';
import { StrengthMeter } from './StrengthMeter.tsx';

function DateHarness({ seen }: { seen: string[] }) {
  const [value, setValue] = useState('');
  return (
    <FuzzyDateField
      label="Naissance"
      value={value}
      onChange={(text) => {
        seen.push(text);
        setValue(text);
      }}
    />
  );
}

describe('fuzzy date field', () => {
  it.each([
    { typed: 'vers 1980', warns: false },
    { typed: '12/05/1980', warns: false },
    { typed: 'mai 1980', warns: true },
    { typed: '31/04/1980', warns: true },
    { typed: '   ', warns: false },
  ])('"$typed" is stored as typed; warning shown: $warns', async ({ typed, warns }) => {
    const seen: string[] = [];
    const { user } = renderWithServices(<DateHarness seen={seen} />);
    const field = screen.getByLabelText('Naissance') as HTMLInputElement;
    expect(field.placeholder).toBe('1980 · vers 1980 · 12/05/1980');
    expect(field.getAttribute('autocomplete')).toBe('off');
    await user.type(field, typed);
    expect(field.value).toBe(typed);
    expect(seen.at(-1)).toBe(typed);
    const warning = screen.queryByText(/^Format non reconnu/);
    expect(warning !== null).toBe(warns);
    if (warning) expect(field.getAttribute('aria-describedby')).toContain(warning.id);
  });
});

function PanelHarness() {
  const [open, setOpen] = useState(false);
  const toggle = useRef<HTMLButtonElement>(null);
  return (
    <>
      <button ref={toggle} type="button" aria-pressed={open} onClick={() => setOpen((o) => !o)}>
        Calques
      </button>
      {open && (
        <SidePanel title="Calques du génogramme" onClose={() => setOpen(false)} returnFocus={toggle}>
          <button type="button">Replier</button>
        </SidePanel>
      )}
    </>
  );
}

describe('side panel and collapsible section', () => {
  it('a panel closed from inside gives focus back to its toggle', async () => {
    const { user } = renderWithServices(<PanelHarness />);
    await user.click(screen.getByRole('button', { name: 'Calques' }));
    expect(screen.getByRole('complementary', { name: 'Calques du génogramme' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Replier' }));
    await user.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByRole('complementary')).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Calques' }));
  });

  it('the collapsible heading says whether its body is shown', async () => {
    const { user } = renderWithServices(
      <Collapsible title="Chronologie">
        <p>Contenu</p>
      </Collapsible>,
    );
    const toggle = screen.getByRole('button', { name: 'Chronologie' });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    expect(screen.getByText('Contenu').closest('[hidden]')).not.toBeNull();
    await user.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    expect(screen.getByText('Contenu').closest('[hidden]')).toBeNull();
  });
});

function Announcer() {
  const announce = useAnnounce();
  return (
    <button type="button" onClick={() => announce('Dossier enregistré')}>
      Annoncer
    </button>
  );
}

describe('status region and strength meter', () => {
  it('announces in the polite live region, and again when the same text comes twice', async () => {
    const { user } = renderWithServices(<Announcer />);
    const region = screen.getByRole('status');
    expect(region.getAttribute('aria-live')).toBe('polite');
    await user.click(screen.getByRole('button', { name: 'Annoncer' }));
    await waitFor(() => expect(region.textContent).toBe('Dossier enregistré'));
    act(() => screen.getByRole('button', { name: 'Annoncer' }).click());
    expect(region.textContent).toBe('');
    await waitFor(() => expect(region.textContent).toBe('Dossier enregistré'));
  });

  it.each([
    { passphrase: '', line: null },
    { passphrase: 'abc', line: 'Robustesse : Trop court' },
    { passphrase: 'Abcdefgh1!xy', line: 'Robustesse : Faible' },
    { passphrase: 'Kx9!mP2#vL7$qR4@', line: 'Robustesse : Excellent' },
  ])('meter for "$passphrase": $line', ({ passphrase, line }) => {
    renderWithServices(<StrengthMeter passphrase={passphrase} />);
    if (line === null) expect(screen.queryByText(/Robustesse/)).toBeNull();
    else expect(screen.getByText(line)).toBeTruthy();
  });

  it('dates the emergency sheet with a two-digit day, the month name and the full year', () => {
    expect(emergencySheetDate(new Date(2026, 2, 5))).toBe('05 mars 2026');
  });
});
