// @vitest-environment happy-dom
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { fixtures } from '../../model/fixtures.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { LinkModeBar } from './LinkModeBar.tsx';

describe('link-mode bar', () => {
  it('is absent while no link is pending', () => {
    const ws = testWorkspace({ document: fixtures.coupleWithChildren });
    render(<LinkModeBar workspace={ws.api} />);
    expect(screen.queryByRole('region', { name: 'Tracé d’un lien' })).toBeNull();
  });

  it('asks for the second person, the pending label in bold, and cancels', async () => {
    const ws = testWorkspace({
      document: fixtures.coupleWithChildren,
      view: { selectedPersonId: 'patient', pendingLink: { kind: 'direct', value: 'proche', label: 'Proche' } },
    });
    render(<LinkModeBar workspace={ws.api} />);
    const status = screen.getByRole('status');
    expect(status.textContent).toBe('Touchez la 2ᵉ personne à relier — Proche.');
    expect(status.querySelector('strong')?.textContent).toBe('Proche');
    expect(screen.getByRole('region', { name: 'Tracé d’un lien' }).classList.contains('dd-link-bar--refused')).toBe(false);
    await userEvent.setup().click(screen.getByRole('button', { name: 'Annuler' }));
    expect(ws.callsOf('cancelLinkMode')).toEqual([[]]);
  });

  it('shows a refusal on amber in place of the question', () => {
    const ws = testWorkspace({
      document: fixtures.coupleWithChildren,
      view: {
        selectedPersonId: 'patient',
        pendingLink: { kind: 'union', label: 'Mise en couple' },
        pendingLinkMessage: 'Choisissez une autre personne que celle de départ.',
      },
    });
    render(<LinkModeBar workspace={ws.api} />);
    expect(screen.getByRole('status').textContent).toBe('Choisissez une autre personne que celle de départ.');
    expect(screen.getByRole('region', { name: 'Tracé d’un lien' }).classList.contains('dd-link-bar--refused')).toBe(true);
  });
});
