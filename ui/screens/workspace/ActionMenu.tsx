// "Plus d'actions": the workspace's menu of four groups (layout, anonymity, record, sharing). Opening it focuses
// the first entry; Down and Up move with wrap-around, Home and End go to the ends, Tab closes it, Escape closes it
// and gives the focus back to the button; a press outside closes it; choosing an entry closes the menu first.
import { useEffect, useId, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from 'react';
import { ANONYMISATION_MODES, type AnonymisationMode } from '../../analysis/index.ts';
import { translate } from '../../i18n/index.ts';
import type { WorkspaceApi } from './contracts.ts';

interface Entry {
  readonly key: string;
  readonly label: string;
  readonly title?: string;
  readonly checked?: boolean;
  readonly visite?: string;
  readonly run: () => void;
}

interface Group {
  readonly key: string;
  readonly label: string;
  readonly entries: readonly Entry[];
  readonly note?: string;
}

export interface ActionMenuProps {
  readonly workspace: WorkspaceApi;
  /** Opens the system's file chooser for a dossier file. */
  readonly onImport: () => void;
  readonly onDuplicate: () => void;
}

function groups({ workspace, onImport, onDuplicate }: ActionMenuProps): Group[] {
  const { ops, view } = workspace;
  const modeEntry = (mode: AnonymisationMode): Entry => ({
    key: `anonymat-${mode}`,
    label: translate(`anonymat.${mode}.titre`),
    title: translate(`anonymat.${mode}.aide`),
    checked: view.anonymisation === mode,
    visite: mode === 'initiales' ? 'menu-anonymat-initiales' : undefined,
    run: () => ops.setAnonymisation(mode),
  });
  return [
    {
      key: 'mise-en-page',
      label: translate('actions.miseEnPage'),
      entries: [
        { key: 'reorganiser', label: translate('actions.reorganiser'), run: () => ops.relayout() },
        {
          key: 'demi-fratries',
          label: translate('actions.demiFratries'),
          title: translate('actions.demiFratries.aide'),
          run: () => void ops.linkHalfSiblings(),
        },
        {
          key: 'evenements',
          label: translate(view.eventsShown ? 'actions.evenements.masquer' : 'actions.evenements.afficher'),
          title: translate('actions.evenements.aide'),
          run: () => ops.setEventsShown(!view.eventsShown),
        },
      ],
    },
    {
      key: 'anonymat',
      label: translate('actions.anonymat'),
      entries: ANONYMISATION_MODES.map(modeEntry),
      note: translate('actions.anonymat.aide'),
    },
    {
      key: 'dossier',
      label: translate('actions.dossier'),
      entries: [
        { key: 'exporter', label: translate('actions.exporter'), title: translate('actions.exporter.aide'), run: () => void ops.exportDossier() },
        {
          key: 'dupliquer',
          label: translate('dossier.dupliquer.menu'),
          title: translate('dossier.dupliquer.menu.aide'),
          run: onDuplicate,
        },
        { key: 'importer', label: translate('actions.importer'), run: onImport },
      ],
    },
    {
      key: 'partager',
      label: translate('actions.partager'),
      entries: [
        { key: 'image', label: translate('actions.image'), title: translate('actions.image.aide'), run: () => void ops.exportImage() },
        {
          key: 'evenements-dossier',
          label: translate('actions.evenementsDossier'),
          title: translate('actions.evenementsDossier.aide'),
          run: () => ops.openDialog('events'),
        },
        {
          key: 'imprimer',
          label: translate('actions.imprimer'),
          title: translate('actions.imprimer.aide'),
          visite: 'menu-imprimer',
          run: () => ops.openDialog('print'),
        },
      ],
    },
  ];
}

export function ActionMenu(props: ActionMenuProps) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const menuId = useId();
  const { view } = props.workspace;
  const highlighted = view.anonymisation !== 'aucun' || !view.eventsShown;

  const items = () => [...(menu.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? [])];

  useEffect(() => {
    if (!open) return undefined;
    items()[0]?.focus();
    const outside = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && !menu.current?.contains(target) && !button.current?.contains(target)) setOpen(false);
    };
    document.addEventListener('pointerdown', outside, true);
    return () => document.removeEventListener('pointerdown', outside, true);
  }, [open]);

  const close = (focusButton: boolean) => {
    setOpen(false);
    if (focusButton) button.current?.focus();
  };

  const onMenuKey = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const list = items();
    const index = list.indexOf(document.activeElement as HTMLElement);
    const move = (to: number) => {
      event.preventDefault();
      list[(to + list.length) % list.length]?.focus();
    };
    switch (event.key) {
      case 'ArrowDown':
        move(index + 1);
        break;
      case 'ArrowUp':
        move(index < 0 ? list.length - 1 : index - 1);
        break;
      case 'Home':
        move(0);
        break;
      case 'End':
        move(list.length - 1);
        break;
      case 'Escape':
        // Handled here: the workspace's own Escape layers must not see it.
        event.preventDefault();
        event.stopPropagation();
        close(true);
        break;
      case 'Tab':
        close(false);
        break;
    }
  };

  const choose = (entry: Entry) => {
    close(true);
    entry.run();
  };

  return (
    <div className="ws-menu">
      <button
        ref={button}
        type="button"
        className={`ws-button${highlighted ? ' ws-button--on' : ''}`}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        data-visite="menu-actions"
        onClick={() => setOpen((was) => !was)}
      >
        {translate('actions.plus')}
        <span aria-hidden="true"> ▾</span>
      </button>
      {open && (
        <div ref={menu} id={menuId} className="ws-menu__list" role="menu" aria-label={translate('actions.menuAria')} onKeyDown={onMenuKey}>
          {groups(props).map((group) => (
            <div key={group.key} role="group" aria-labelledby={`${menuId}-${group.key}`} className="ws-menu__group">
              {/* Names the group (aria-labelledby reads hidden text); a menu may own nothing but its items. */}
              <div id={`${menuId}-${group.key}`} className="ws-menu__heading" aria-hidden="true">
                {group.label}
              </div>
              {group.entries.map((entry) => (
                <button
                  key={entry.key}
                  type="button"
                  tabIndex={-1}
                  role={entry.checked === undefined ? 'menuitem' : 'menuitemradio'}
                  aria-checked={entry.checked}
                  aria-describedby={
                    [entry.title ? `${menuId}-${entry.key}-aide` : '', group.note ? `${menuId}-${group.key}-note` : ''].filter(Boolean).join(' ') ||
                    undefined
                  }
                  title={entry.title}
                  data-visite={entry.visite}
                  className="ws-menu__item"
                  onClick={() => choose(entry)}
                >
                  {entry.checked !== undefined && (
                    <span className="ws-menu__check" aria-hidden="true">
                      {entry.checked ? '✓' : ''}
                    </span>
                  )}
                  {entry.label}
                  {entry.title && (
                    <span id={`${menuId}-${entry.key}-aide`} hidden>
                      {entry.title}
                    </span>
                  )}
                </button>
              ))}
              {group.note && (
                <p id={`${menuId}-${group.key}-note`} className="ws-menu__note" aria-hidden="true">
                  {group.note}
                </p>
              )}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
