// @vitest-environment happy-dom
import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it } from 'vitest';
import { buildExampleFamily } from '../../analysis/example-family.ts';
import { family } from '../../analysis/test-family.ts';
import { createDocument } from '../../model/factories.ts';
import type { GenogramDocument } from '../../model/index.ts';
import { testWorkspace } from '../workspace/test-workspace.ts';
import { AnalysisPanel } from './AnalysisPanel.tsx';

const example = buildExampleFamily();

function panelOf(document: GenogramDocument, activeCategory: string | null = null) {
  const ws = testWorkspace({ document, view: { analysisOpen: true, activeCategory: activeCategory as never } });
  const user = userEvent.setup();
  const view = render(<AnalysisPanel workspace={ws.api} />);
  return { ws, user, view };
}

describe('analysis panel on the example family', () => {
  it('is the "Analyse familiale" landmark and gives the readings of the guide', () => {
    panelOf(example);
    const panel = screen.getByRole('complementary', { name: 'Analyse familiale' });
    expect(within(panel).getByRole('heading', { level: 2 }).textContent).toContain('Analyse');

    const repetitions = within(panel).getByRole('region', { name: 'Répétitions' });
    const counters = within(repetitions).getAllByRole('button');
    // Paul, Jean and Marc: one count per person holding the condition.
    expect(within(repetitions).getByRole('button', { name: 'Abus de substances 3' })).toBeTruthy();
    // Counters come in their fixed order, each unpressed with the tooltip that offers isolation.
    const labels = counters.map((b) => b.textContent!.replace(/ \d+$/, ''));
    expect(labels.indexOf('Abus de substances')).toBeLessThan(labels.indexOf('Décès'));
    for (const button of counters) {
      expect(button.getAttribute('aria-pressed')).toBe('false');
      expect(button.getAttribute('title')).toBe('Isoler les personnes concernées sur le schéma');
    }

    const patterns = within(panel).getByRole('region', { name: 'Schémas sur les générations' });
    expect(within(patterns).getByText('Abus de substances sur 2 générations')).toBeTruthy();
    expect(within(patterns).getByText('Paul (G-2) → Jean (G-1) → Marc (G-1)')).toBeTruthy();

    const bonds = within(panel).getByRole('region', { name: 'Liens marquants' });
    expect(within(bonds).getByText('Violence sexuelle : Yann → Zoé')).toBeTruthy();
    expect(within(bonds).getByText('Divorce : Jean et Sylvie')).toBeTruthy();

    const chronology = within(panel).getByRole('region', { name: 'Chronologie familiale' });
    expect(within(chronology).getAllByRole('listitem').length).toBeGreaterThan(0);
  });

  it('isolates a category on a press and shows it pressed, and clears it on a second press', async () => {
    const { ws, user, view } = panelOf(example);
    await user.click(screen.getByRole('button', { name: /^Abus de substances/ }));
    expect(ws.callsOf('setActiveCategory')).toEqual([['addiction']]);
    // Three persons: the press isolates them without choosing one.
    expect(ws.callsOf('selectPerson')).toEqual([]);

    view.rerender(<AnalysisPanel workspace={ws.update({ view: { activeCategory: 'addiction' } })} />);
    const pressed = screen.getByRole('button', { name: /^Abus de substances/ });
    expect(pressed.getAttribute('aria-pressed')).toBe('true');
    expect(pressed.getAttribute('title')).toBe('Rendre toute la famille visible');
    expect(screen.getAllByRole('button', { pressed: true })).toHaveLength(1);
    // The canvas dims everyone outside the three persons with substance abuse.
    const dimmed = ws.api.displayed.persons.filter((p) => p.display.dimmed).map((p) => p.data.metadata.identity.firstName);
    const kept = ws.api.displayed.persons.filter((p) => !p.display.dimmed).map((p) => p.data.metadata.identity.firstName);
    expect(kept.sort()).toEqual(['Jean', 'Marc', 'Paul']);
    expect(dimmed).toContain('Camille');

    await user.click(pressed);
    expect(ws.callsOf('setActiveCategory')).toEqual([['addiction'], [null]]);
  });

  it('closes through its labelled button', async () => {
    const { ws, user } = panelOf(example);
    await user.click(screen.getByRole('button', { name: "Fermer le panneau d'analyse" }));
    expect(ws.callsOf('setAnalysisOpen')).toEqual([[false]]);
  });
});

describe('findings', () => {
  // Camille's father died without a date; her mother has no birth date.
  const gaps = () =>
    family()
      .person('patient', { firstName: 'Camille', patient: true, birthDate: '1985' })
      .person('pere', { firstName: 'Jean', isDeceased: true, birthDate: '1950' })
      .person('mere', { firstName: 'Marie' })
      .couple('union-1', ['pere', 'mere'], { dateUnion: '1980' })
      .children('union-1', ['patient']);

  function gapsDocument(): GenogramDocument {
    const f = gaps();
    return { ...createDocument('Camille', '', ''), nodes: f.nodes, edges: f.links, nextId: 10 };
  }

  it('shows missing fields with their help under them, and a finding about one person selects that person', async () => {
    const { ws, user } = panelOf(gapsDocument());
    const missing = screen.getByRole('region', { name: 'Champs manquants' });
    const death = within(missing).getByRole('button', { name: /^Décès sans année/ });
    expect(document.getElementById(death.getAttribute('aria-describedby')!)?.textContent).toMatch(/date de décès est absente ou illisible/);
    expect(death.getAttribute('title')).toMatch(/date de décès est absente ou illisible/);
    await user.click(death);
    expect(ws.callsOf('setActiveCategory')).toEqual([['manque-deces']]);
    expect(ws.callsOf('selectPerson')).toEqual([['pere']]);
  });

  it('clears a highlight left pointing at nothing, and shows no button pressed meanwhile', () => {
    // The missing death date was the only finding of its kind; it has been filled in since.
    const document = gapsDocument();
    const mended: GenogramDocument = {
      ...document,
      nodes: document.nodes.map((n) =>
        n.id === 'pere' && n.type === 'genogram'
          ? { ...n, data: { metadata: { ...n.data.metadata, identity: { ...n.data.metadata.identity, deathDate: '2001' } } } }
          : n,
      ),
    };
    const { ws } = panelOf(mended, 'manque-deces');
    expect(ws.callsOf('setActiveCategory')).toEqual([[null]]);
    expect(screen.queryAllByRole('button', { pressed: true })).toEqual([]);
    // Nothing is dimmed on the canvas while the key lingers.
    expect(ws.api.displayed.persons.some((p) => p.display.dimmed)).toBe(false);
  });

  it('keeps a highlight whose item still exists', () => {
    const { ws } = panelOf(gapsDocument(), 'manque-deces');
    expect(ws.callsOf('setActiveCategory')).toEqual([]);
    expect(screen.getByRole('button', { name: /^Décès sans année/ }).getAttribute('aria-pressed')).toBe('true');
  });
});

describe('an empty reading', () => {
  it('says there is nothing to count, no pattern and no timeline', () => {
    panelOf(createDocument('', '', ''));
    expect(screen.getByText(/^Rien à compter pour l'instant/)).toBeTruthy();
    expect(screen.getByText('Aucune condition clinique ne se répète sur plusieurs générations.')).toBeTruthy();
    expect(screen.getByText(/^Aucun événement daté et décrit/)).toBeTruthy();
    expect(screen.queryByRole('region', { name: 'Incohérences' })).toBeNull();
    expect(screen.queryByRole('region', { name: 'Liens marquants' })).toBeNull();
  });
});

describe('focus', () => {
  it('takes the focus on its first counter when it opens', () => {
    panelOf(example);
    expect(document.activeElement?.textContent).toBe('Abus de substances 3');
  });
});
