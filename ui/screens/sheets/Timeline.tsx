// The dated events of a person or a link, one card each: delete button, date, category (persons only),
// description; then the add button. After a card is deleted the focus goes to the card that takes its place, else
// the one before, else the add button; a new card receives the focus on its date.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { EVENT_CATEGORIES, eventCategoryLabelKey, eventCategoryOf, type EventCategory } from '../../model/index.ts';
import { Collapsible, FuzzyDateField } from '../kit/index.ts';
import { focusFirst } from './focus.ts';

export interface TimelineEntry {
  readonly date?: string;
  readonly description?: string;
  readonly type?: unknown;
}

export type TimelineMember = 'date' | 'description' | 'type';

export interface TimelineProps {
  entries: readonly TimelineEntry[];
  /** Person events carry a category; link events do not. */
  withType: boolean;
  onAdd(): void;
  onChange(index: number, member: TimelineMember, value: string): void;
  onDelete(index: number): void;
  /** Tour marker of the section; the section opens when the tour points at it. */
  visite?: string;
}

/** Fired on a tour target by the guided tour when a step points at it. */
export const TOUR_TARGET_EVENT = 'visite:cible';

type PendingFocus = { readonly kind: 'after-delete'; readonly index: number } | { readonly kind: 'after-add' } | null;

export function Timeline({ entries, withType, onAdd, onChange, onDelete, visite }: TimelineProps) {
  const [open, setOpen] = useState(false);
  const section = useRef<HTMLDivElement>(null);
  const dates = useRef<(HTMLInputElement | null)[]>([]);
  const addButton = useRef<HTMLButtonElement>(null);
  const pending = useRef<PendingFocus>(null);

  useEffect(() => {
    const element = section.current?.querySelector('section') ?? section.current;
    if (!element) return undefined;
    const show = () => setOpen(true);
    element.addEventListener(TOUR_TARGET_EVENT, show);
    return () => element.removeEventListener(TOUR_TARGET_EVENT, show);
  }, []);

  useLayoutEffect(() => {
    const wanted = pending.current;
    if (!wanted) return;
    pending.current = null;
    if (wanted.kind === 'after-add') {
      focusFirst(dates.current[entries.length - 1], addButton.current);
    } else {
      focusFirst(dates.current[wanted.index], dates.current[wanted.index - 1], addButton.current);
    }
  }, [entries]);

  const letter = (category: EventCategory) => translate(`notation.evt.${category}.lettre`);

  return (
    <div ref={section}>
      <Collapsible title={translate('fiche.chronologie')} open={open} onToggle={setOpen} visite={visite} className="sheet-section">
        <ol className="sheet-timeline">
          {entries.map((entry, index) => {
            const n = index + 1;
            const category = eventCategoryOf(entry.type);
            return (
              <li key={index} className="sheet-card">
                <div className="sheet-card-top">
                  <FuzzyDateField
                    className="sheet-card-date"
                    aria-label={`${translate('fiche.chrono.date')} ${n}`}
                    example="evenement"
                    value={entry.date ?? ''}
                    inputRef={(element) => {
                      dates.current[index] = element;
                    }}
                    onChange={(text) => onChange(index, 'date', text)}
                  />
                  <button
                    type="button"
                    className="sheet-card-delete"
                    aria-label={translate('fiche.chrono.supprimer', { n })}
                    title={translate('fiche.chrono.supprimer', { n })}
                    onClick={() => {
                      pending.current = { kind: 'after-delete', index };
                      onDelete(index);
                    }}
                  >
                    <span aria-hidden="true">✕</span>
                  </button>
                </div>
                {withType && (
                  <select
                    className="sheet-select"
                    aria-label={`${translate('fiche.chrono.type')} ${n}`}
                    autoComplete="off"
                    value={category}
                    onChange={(event) => onChange(index, 'type', event.target.value)}
                  >
                    {EVENT_CATEGORIES.map((value) => (
                      <option key={value} value={value}>
                        {`${letter(value)} — ${translate(eventCategoryLabelKey(value))}`}
                      </option>
                    ))}
                  </select>
                )}
                <input
                  type="text"
                  className="sheet-input"
                  aria-label={`${translate('fiche.chrono.description')} ${n}`}
                  placeholder={translate('fiche.chrono.descriptionChamp')}
                  autoComplete="off"
                  value={entry.description ?? ''}
                  onChange={(event) => onChange(index, 'description', event.target.value)}
                />
              </li>
            );
          })}
        </ol>
        <button
          ref={addButton}
          type="button"
          className="sheet-button sheet-add"
          onClick={() => {
            pending.current = { kind: 'after-add' };
            onAdd();
          }}
        >
          {translate('fiche.chrono.ajouter')}
        </button>
      </Collapsible>
    </div>
  );
}
