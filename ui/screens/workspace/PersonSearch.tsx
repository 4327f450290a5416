// The person search of the header: a combobox over the persons the canvas draws. Under anonymisation it lists the
// displayed labels, never the real names, and a person hidden under a folded branch is not offered.
import { useEffect, useId, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import type { DisplayedPerson } from './contracts.ts';

export const SEARCH_LIMIT = 8;
export const SEARCH_CLOSE_DELAY_MS = 150;

/** Accents dropped, lower case: "élise" and "Elise" match. */
export function foldForSearch(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

export function searchLabel(person: DisplayedPerson): string {
  const { firstName, lastName } = person.data.metadata.identity;
  return `${firstName ?? ''} ${lastName ?? ''}`.trim() || translate('canevas.dossier.sansNom');
}

export function searchPersons(persons: readonly DisplayedPerson[], query: string): { id: string; label: string }[] {
  const folded = foldForSearch(query.trim());
  if (folded === '') return [];
  const results: { id: string; label: string }[] = [];
  for (const person of persons) {
    const label = searchLabel(person);
    if (foldForSearch(label).includes(folded)) results.push({ id: person.id, label });
    if (results.length === SEARCH_LIMIT) break;
  }
  return results;
}

export function PersonSearch({ persons, onPick }: { persons: readonly DisplayedPerson[]; onPick: (id: string) => void }) {
  const [query, setQuery] = useState('');
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const closing = useRef<ReturnType<typeof setTimeout> | null>(null);
  const listId = useId();
  const results = open ? searchPersons(persons, query) : [];

  useEffect(() => () => {
    if (closing.current) clearTimeout(closing.current);
  }, []);

  const pick = (id: string) => {
    if (closing.current) clearTimeout(closing.current);
    setQuery('');
    setOpen(false);
    onPick(id);
  };

  return (
    <div className="ws-search">
      <input
        type="search"
        role="combobox"
        className="ws-search__field"
        aria-label={translate('recherche.aria')}
        placeholder={translate('recherche.placeholder')}
        autoComplete="off"
        spellCheck={false}
        aria-autocomplete="list"
        aria-expanded={results.length > 0}
        aria-controls={listId}
        aria-activedescendant={results.length > 0 ? `search-opt-${active}` : undefined}
        value={query}
        onChange={(event) => {
          setQuery(event.target.value);
          setOpen(true);
          setActive(0);
        }}
        onKeyDown={(event) => {
          if (event.key === 'ArrowDown' && results.length > 0) {
            event.preventDefault();
            setActive((i) => (i + 1) % results.length);
          } else if (event.key === 'ArrowUp' && results.length > 0) {
            event.preventDefault();
            setActive((i) => (i - 1 + results.length) % results.length);
          } else if (event.key === 'Enter' && results.length > 0) {
            event.preventDefault();
            pick(results[Math.min(active, results.length - 1)].id);
          } else if (event.key === 'Escape' && open) {
            // The list is a layer of its own: Escape closes it and goes no further.
            event.preventDefault();
            event.stopPropagation();
            setOpen(false);
          }
        }}
        onBlur={() => {
          closing.current = setTimeout(() => setOpen(false), SEARCH_CLOSE_DELAY_MS);
        }}
      />
      <ul id={listId} role="listbox" aria-label={translate('recherche.resultats')} className="ws-search__list" hidden={results.length === 0}>
        {results.map((result, index) => (
          <li
            key={result.id}
            id={`search-opt-${index}`}
            role="option"
            aria-selected={index === active}
            className={`ws-search__option${index === active ? ' ws-search__option--active' : ''}`}
            onPointerDown={(event) => {
              event.preventDefault();
              pick(result.id);
            }}
          >
            {result.label}
          </li>
        ))}
      </ul>
    </div>
  );
}
