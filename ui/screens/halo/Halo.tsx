// The halo: quick controls around the selected person. One click adds a parent, a sibling, a partner or a child
// (the new person selected, its first name being typed); the actions toolbar renames, changes the gender, pins,
// folds, opens the sheet or deletes; the link button starts link mode. Blocked choices stay reachable by keyboard
// and screen readers: they are marked `aria-disabled`, carry their reason as their description, and ignore
// activation.
import { NodeToolbar, Position, useOptionsStore, useViewport } from '@xyflow/react';
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type ReactNode, type SyntheticEvent } from 'react';
import { anonymiseDocument, flattenLayers } from '../../analysis/index.ts';
import { displayName } from '../../core/person-labels.ts';
import { translate } from '../../i18n/index.ts';
import {
  ABUSE_KINDS,
  RELATIONSHIP_QUALITIES,
  RELATIVE_KIND_GENDER,
  relativeGuard,
  type AbuseKind,
  type Direction,
  type Gender,
  type GuardChoice,
  type PersonNode,
  type RelativeGuardResult,
  type RelativeKind,
} from '../../model/index.ts';
import { findCanvasElement, focusCanvasNode } from '../canvas/canvas-dom.ts';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import type { DisplayedPerson, HaloProps, PendingLink, WorkspaceApi } from '../workspace/contracts.ts';
import { groupsClearOfNeighbours, haloPlacement, type GroupShift, type MovableGroup, type ScreenRect } from './halo-placement.ts';
import { BinIcon, LayersIcon, LinkIcon, PadlockIcon, PencilIcon, PlusIcon, SheetIcon } from './halo-icons.tsx';
import './halo.css';

// --- Rules -------------------------------------------------------------------------------------------------------

type Menu = 'parents' | 'link' | null;
interface PendingChoice {
  readonly kind: RelativeKind;
  readonly choices: GuardChoice;
}

export type HaloGroup = 'parents' | 'partner' | 'actions' | 'link' | 'child';

export interface HaloState {
  readonly menu: Menu;
  readonly choice: PendingChoice | null;
  readonly abuse: AbuseKind | null;
  readonly sheetOpen: boolean;
  /** The document holds at least two persons. */
  readonly canLink: boolean;
}

/** Which groups are shown: the first matching situation wins. */
export function visibleHaloGroups(state: HaloState): ReadonlySet<HaloGroup> {
  if (state.menu === 'link' || state.abuse !== null) return new Set(state.canLink ? ['link'] : []);
  if (state.menu === 'parents') return new Set(['parents']);
  if (state.choice?.kind === 'enfant') return new Set(['child']);
  if (state.choice !== null) return new Set(['parents']);
  const all: HaloGroup[] = ['parents', 'partner', 'actions', 'link', 'child'];
  return new Set(all.filter((g) => (g !== 'actions' || !state.sheetOpen) && (g !== 'link' || state.canLink)));
}

/** The next gender of the halo's cycle: man, woman, none, man again; any other value starts the cycle over. */
export function nextGender(gender: string | undefined): Gender {
  if (gender === 'homme') return 'femme';
  if (gender === 'femme') return '';
  return 'homme';
}

function genderWords(gender: string | undefined): { letter: string; word: string } {
  switch (gender) {
    case 'homme':
      return { letter: translate('halo.genreLettre.homme'), word: translate('halo.genre.homme') };
    case 'femme':
      return { letter: translate('halo.genreLettre.femme'), word: translate('halo.genre.femme') };
    case 'non-binaire':
      return { letter: translate('halo.genreLettre.nonBinaire'), word: translate('halo.genre.nonBinaire') };
    default:
      return { letter: translate('halo.genreLettre.indetermine'), word: translate('halo.genre.indetermine') };
  }
}

const PARENT_KINDS: readonly RelativeKind[] = ['pere', 'mere'];
const SIBLING_KINDS: readonly RelativeKind[] = ['frere', 'soeur', 'demi-frere', 'demi-soeur'];
const ROLES: readonly { direction: Direction; key: string }[] = [
  { direction: 'aToB', key: 'lien.sens.auteur' },
  { direction: 'bToA', key: 'lien.sens.victime' },
  { direction: 'mutuelle', key: 'lien.sens.reciproque' },
];

// --- Small parts -------------------------------------------------------------------------------------------------

function stop(event: SyntheticEvent): void {
  event.stopPropagation();
}

/** Presses inside the halo never reach the canvas: no panning, dragging or deselecting. */
const shield = {
  onPointerDown: stop,
  onMouseDown: stop,
  onClick: stop,
  onDoubleClick: stop,
  onWheel: stop,
};

interface EntryProps {
  readonly label: ReactNode;
  readonly onActivate: () => void;
  /** Why the entry cannot be used; it is then marked unavailable and ignores activation. */
  readonly blockedReason?: string;
  readonly className?: string;
  readonly icon?: ReactNode;
  readonly title?: string;
  readonly ariaLabel?: string;
  readonly pressed?: boolean;
  readonly expanded?: boolean;
  readonly dataVisite?: string;
  readonly first?: boolean;
  readonly buttonRef?: (element: HTMLButtonElement | null) => void;
}

function Entry({ label, onActivate, blockedReason, className, icon, title, ariaLabel, pressed, expanded, dataVisite, first, buttonRef }: EntryProps) {
  const reasonId = useId();
  const blocked = blockedReason !== undefined;
  return (
    <>
      <button
        ref={buttonRef}
        type="button"
        className={`dd-halo__button${className ? ` ${className}` : ''}${blocked ? ' dd-halo__button--blocked' : ''}`}
        aria-disabled={blocked || undefined}
        aria-describedby={blocked ? reasonId : undefined}
        aria-label={ariaLabel}
        aria-pressed={pressed}
        aria-expanded={expanded}
        title={blocked ? blockedReason : title}
        data-visite={dataVisite}
        data-halo-premier={first ? '' : undefined}
        onClick={(event) => {
          event.stopPropagation();
          if (!blocked) onActivate();
        }}
      >
        {icon}
        <span className="dd-halo__text">{label}</span>
      </button>
      {blocked && (
        <span id={reasonId} className="dd-halo__reason">
          {blockedReason}
        </span>
      )}
    </>
  );
}

/** Up and Down move between the entries of an open list; Home and End go to its ends. */
function moveWithArrows(event: KeyboardEvent<HTMLElement>): void {
  if (!['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key)) return;
  const entries = [...event.currentTarget.querySelectorAll<HTMLButtonElement>('button')];
  if (entries.length === 0) return;
  event.preventDefault();
  event.stopPropagation();
  const at = entries.indexOf(document.activeElement as HTMLButtonElement);
  const next =
    event.key === 'Home'
      ? 0
      : event.key === 'End'
        ? entries.length - 1
        : (at + (event.key === 'ArrowDown' ? 1 : -1) + entries.length) % entries.length;
  entries[next].focus();
}

function Panel({ label, children, className, visite }: { label: string; children: ReactNode; className?: string; visite?: string }) {
  return (
    <div
      className={`dd-halo__panel${className ? ` ${className}` : ''}`}
      role="group"
      aria-label={label}
      data-visite={visite}
      onKeyDown={moveWithArrows}
    >
      {children}
    </div>
  );
}

function Heading({ children }: { children: ReactNode }) {
  return (
    <div className="dd-halo__heading" aria-hidden="true">
      {children}
    </div>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={title} className="dd-halo__section">
      <Heading>{title}</Heading>
      {children}
    </div>
  );
}

// --- Clear of the neighbours -----------------------------------------------------------------------------------

/** How far from the selected symbol (screen pixels) another person's drawing can meet a halo group. */
const NEIGHBOUR_REACH = 260;

/** What the other persons near the selected one draw on screen: symbols, dates, names and event letters. */
function neighbourRects(root: ParentNode, personId: string, around: DOMRect): ScreenRect[] {
  const rects: ScreenRect[] = [];
  for (const node of root.querySelectorAll('.react-flow__node-genogram')) {
    if (node.getAttribute('data-id') === personId) continue;
    const box = node.getBoundingClientRect();
    if (
      box.right < around.left - NEIGHBOUR_REACH ||
      box.left > around.right + NEIGHBOUR_REACH ||
      box.bottom < around.top - NEIGHBOUR_REACH ||
      box.top > around.bottom + NEIGHBOUR_REACH
    ) {
      continue;
    }
    for (const part of node.querySelectorAll('.dd-person__symbol, .dd-person__date, .dd-person__name, .dd-person__badges')) {
      const r = part.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) rects.push({ left: r.left, top: r.top, width: r.width, height: r.height });
    }
  }
  return rects;
}

type Shifts = Partial<Record<MovableGroup, GroupShift>>;

/** A group moved from its usual place, and a group beside the symbol centred on it. */
function groupTransform(shift: GroupShift | undefined, symbolMiddle: number | null): { transform: string } | undefined {
  const parts: string[] = [];
  if (shift && (shift.dx !== 0 || shift.dy !== 0)) parts.push(`translate(${shift.dx}px, ${shift.dy}px)`);
  if (symbolMiddle !== null) parts.push(`translateY(calc(${symbolMiddle}px - 50%))`);
  return parts.length > 0 ? { transform: parts.join(' ') } : undefined;
}

function sameShifts(a: Shifts, b: Shifts): boolean {
  const keys = new Set([...Object.keys(a), ...Object.keys(b)] as MovableGroup[]);
  return [...keys].every((k) => Math.abs((a[k]?.dx ?? 0) - (b[k]?.dx ?? 0)) < 0.5 && Math.abs((a[k]?.dy ?? 0) - (b[k]?.dy ?? 0)) < 0.5);
}

// --- The halo ------------------------------------------------------------------------------------------------------

export function Halo({ workspace }: HaloProps) {
  const id = workspace.view.selectedPersonId;
  const request = workspace.view.haloFocusRequest;
  // A request raised before the halo was drawn is not for it.
  const handled = useRef(request);
  const person = id === null ? undefined : workspace.displayed.persons.find((p) => p.id === id);
  if (!person) return null;
  return (
    <PersonHalo
      key={person.id}
      workspace={workspace}
      person={person}
      focusRequest={request === handled.current ? null : request}
      onFocusTaken={(taken) => {
        handled.current = taken;
      }}
    />
  );
}

interface PersonHaloProps {
  readonly workspace: WorkspaceApi;
  readonly person: DisplayedPerson;
  /** A person selected from the keyboard: the halo's first button takes the focus. */
  readonly focusRequest: number | null;
  readonly onFocusTaken: (request: number) => void;
}

/** Frames the first button may take to be drawn beside its symbol. */
const FIRST_BUTTON_FRAMES = 10;

function PersonHalo({ workspace, person, focusRequest, onFocusTaken }: PersonHaloProps) {
  useLocaleRender();
  const { ops, view, document } = workspace;
  const personId = person.id;
  const [menu, setMenu] = useState<Menu>(null);
  const [choice, setChoice] = useState<PendingChoice | null>(null);
  const [abuse, setAbuse] = useState<AbuseKind | null>(null);
  const domNode = useOptionsStore((s) => s.domNode);
  const { zoom } = useViewport();
  const openers = useRef(new Map<string, HTMLButtonElement | null>());
  const lastOpener = useRef<string | null>(null);
  const panel = useRef<HTMLDivElement>(null);

  const real = document.nodes.find((n): n is PersonNode => n.id === personId && n.type === 'genogram');
  // Names in choice lists and the role heading are those of the drawing (anonymised when anonymisation is on).
  const named = useMemo(
    () => anonymiseDocument(document.nodes, document.edges, view.anonymisation).nodes,
    [document.nodes, document.edges, view.anonymisation],
  );
  const guard = (kind: RelativeKind): RelativeGuardResult => relativeGuard(kind, personId, named, document.edges);
  const personCount = useMemo(() => document.nodes.filter((n) => n.type === 'genogram').length, [document.nodes]);
  const state: HaloState = { menu, choice, abuse, sheetOpen: view.sheetOpen, canLink: personCount >= 2 };
  const shown = visibleHaloGroups(state);
  const anyOpen = menu !== null || choice !== null || abuse !== null;

  // The top groups stand clear of the labels drawn above the symbol; the side groups face the symbol itself.
  const place = useMemo(() => haloPlacement(person, zoom), [person, zoom]);

  // Groups that would hide a neighbour's symbol or name move where there is room (halo-placement.ts). Measured on
  // screen: the groups keep their size at every zoom while the family scales. Left alone while a list is open, so
  // that an open menu does not jump away from its button.
  const [shifts, setShifts] = useState<Shifts>({});
  const groupElements = useRef(new Map<HaloGroup, HTMLDivElement | null>());
  const shownKey = [...shown].join(' ');
  useLayoutEffect(() => {
    const root = canvasRoot();
    const symbol = root ? findCanvasElement(root, '.react-flow__node', personId)?.querySelector('.dd-person__symbol') : null;
    if (!root || !symbol || anyOpen) return;
    const around = symbol.getBoundingClientRect();
    const usual: Partial<Record<HaloGroup, ScreenRect>> = {};
    for (const [name, element] of groupElements.current) {
      const r = element?.getBoundingClientRect();
      if (!r || r.width === 0 || !shown.has(name)) continue;
      const shift = shifts[name as MovableGroup];
      usual[name] = { left: r.left - (shift?.dx ?? 0), top: r.top - (shift?.dy ?? 0), width: r.width, height: r.height };
    }
    const pane = root.getBoundingClientRect();
    const bounds = { left: pane.left, top: pane.top, width: pane.width, height: pane.height };
    const next = groupsClearOfNeighbours(usual, neighbourRects(root, personId, around), bounds);
    if (!sameShifts(next, shifts)) setShifts(next);
  }, [zoom, person, shownKey, anyOpen, workspace.displayed, domNode]);

  // A person selected from the keyboard hands the focus to the halo's first button.
  useEffect(() => {
    if (focusRequest === null) return undefined;
    onFocusTaken(focusRequest);
    let frames = FIRST_BUTTON_FRAMES;
    let frame = 0;
    const attempt = () => {
      const first = openers.current.get('first');
      if (first) first.focus();
      else if (frames-- > 0) frame = requestAnimationFrame(attempt);
    };
    attempt();
    return () => cancelAnimationFrame(frame);
  }, [focusRequest]);

  // An opened list takes the focus on its first entry.
  useEffect(() => {
    if (!anyOpen) return;
    panel.current?.querySelector<HTMLButtonElement>('.dd-halo__panel button')?.focus();
  }, [menu, choice, abuse, anyOpen]);

  const closeAll = (returnFocus: boolean) => {
    setMenu(null);
    setChoice(null);
    setAbuse(null);
    if (returnFocus) {
      const name = lastOpener.current;
      // The opener may be hidden while a list is open; it is drawn again once the lists are closed.
      requestAnimationFrame(() => {
        if (name) openers.current.get(name)?.focus();
      });
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Escape' && anyOpen && !view.modalOpen) {
      // Escape closes the open list and goes no further (not to link mode, the sheet or the selection).
      event.preventDefault();
      event.stopPropagation();
      closeAll(true);
    }
  };

  const canvasRoot = () => domNode?.closest('.dd-canvas') ?? domNode ?? null;

  const quickAdd = (kind: RelativeKind, option?: { key: GuardChoice['key']; id: string }) => {
    const identity = real?.data.metadata.identity;
    ops.addRelative(
      personId,
      kind,
      {
        firstName: '',
        lastName: kind === 'conjoint' ? '' : (identity?.lastName ?? ''),
        gender: RELATIVE_KIND_GENDER[kind] ?? '',
        birthDate: '',
        lifeSymbol: '',
        ...(option ? { [option.key]: option.id } : {}),
      },
      'halo',
    );
  };

  const ask = (kind: RelativeKind, opener: string) => {
    const answer = guard(kind);
    if (answer.blocked) return;
    if (answer.choices) {
      lastOpener.current = opener;
      setMenu(null);
      setChoice({ kind, choices: answer.choices });
      return;
    }
    setMenu(null);
    quickAdd(kind);
  };

  const startLinkMode = (pending: PendingLink) => {
    closeAll(false);
    ops.startLinkMode(pending);
    // The keyboard goes on from the start person: arrows move to the other person, Enter completes.
    const root = canvasRoot();
    requestAnimationFrame(() => {
      if (root) focusCanvasNode(root, personId);
    });
  };

  const remove = async () => {
    const root = canvasRoot();
    const deleted = await ops.deletePerson(personId);
    // The symbol and its halo are gone: the canvas keeps the focus rather than the page.
    if (deleted && root instanceof HTMLElement) root.focus();
  };

  const registerOpener = (name: string) => (element: HTMLButtonElement | null) => {
    openers.current.set(name, element);
  };

  const displayedFirstName = person.data.metadata.identity.firstName.trim();
  const gender = real?.data.metadata.identity.gender ?? person.data.metadata.identity.gender;
  const words = genderWords(gender);
  const pinned = real?.data.metadata.pinned === true;
  const layer = flattenLayers(workspace.displayed.layers).find((l) => l.attacheId === personId);
  const folded = view.folded.has(personId);
  const foldCount = folded ? person.display.foldedCount || (layer?.nbPersonnes ?? 0) : (layer?.nbPersonnes ?? 0);

  const choiceList = choice && (
    <Panel label={choice.choices.prompt} className={choice.kind === 'enfant' ? 'dd-halo__panel--below' : 'dd-halo__panel--above'}>
      <Heading>{choice.choices.prompt}</Heading>
      {choice.choices.options.map((option) => (
        <Entry
          key={option.id}
          label={option.label}
          onActivate={() => {
            setChoice(null);
            quickAdd(choice.kind, { key: choice.choices.key, id: option.id });
          }}
        />
      ))}
      <Entry className="dd-halo__button--quiet" label={translate('halo.annuler')} onActivate={() => closeAll(true)} />
    </Panel>
  );

  const parentsMenu = menu === 'parents' && (
    <Panel label={translate('halo.parentsFratrie')} className="dd-halo__panel--under">
      <Section title={translate('halo.parents')}>
        {PARENT_KINDS.map((kind) => (
          <Entry key={kind} label={translate(`lien.type.${kind}`)} blockedReason={guard(kind).reason} onActivate={() => ask(kind, 'parents')} />
        ))}
      </Section>
      <hr className="dd-halo__separator" />
      <Section title={translate('halo.fratrie')}>
        {SIBLING_KINDS.map((kind) => {
          const answer = guard(kind);
          return (
            <Entry
              key={kind}
              label={translate(`lien.type.${kind}`)}
              blockedReason={answer.blocked ? answer.reason : undefined}
              onActivate={() => ask(kind, 'parents')}
            />
          );
        })}
      </Section>
    </Panel>
  );

  const roleList = abuse !== null && (
    <Panel label={translate('halo.role', { maltraitance: translate(`lien.maltraitance.${abuse}`), nom: displayedFirstName || translate('halo.cettePersonne') })} className="dd-halo__panel--under">
      <Heading>
        {translate('halo.role', { maltraitance: translate(`lien.maltraitance.${abuse}`), nom: displayedFirstName || translate('halo.cettePersonne') })}
      </Heading>
      {ROLES.map((role) => (
        <Entry
          key={role.direction}
          label={translate(role.key)}
          onActivate={() =>
            startLinkMode({ kind: 'direct', value: abuse, label: translate(`lien.maltraitance.${abuse}`), direction: role.direction })
          }
        />
      ))}
      <Entry
        className="dd-halo__button--quiet"
        label={translate('lien.sens.retour')}
        onActivate={() => {
          setAbuse(null);
          setMenu('link');
        }}
      />
    </Panel>
  );

  const linkMenu = menu === 'link' && (
    // The tour marker sits on the panel itself: the wrapper has no size of its own (the panel is placed absolutely).
    <div>
      <Panel label={translate('halo.lienMenuAria')} className="dd-halo__panel--under dd-halo__panel--wide" visite="menu-lien">
        <Section title={translate('lien.choix.union')}>
          <Entry label={translate('lien.union.miseEnCouple')} onActivate={() => startLinkMode({ kind: 'union', label: translate('lien.union.enCours') })} />
        </Section>
        <Section title={translate('fiche.lien.qualite')}>
          {RELATIONSHIP_QUALITIES.map((quality) => (
            <Entry
              key={quality}
              label={translate(`lien.qualite.${quality}`)}
              onActivate={() => startLinkMode({ kind: 'direct', value: quality, label: translate(`lien.qualite.${quality}`) })}
            />
          ))}
        </Section>
        <Section title={translate('lien.maltraitance.groupe')}>
          {ABUSE_KINDS.map((kind) => (
            <Entry
              key={kind}
              label={translate(`lien.maltraitance.${kind}`)}
              onActivate={() => {
                lastOpener.current = 'link';
                setMenu(null);
                setAbuse(kind);
              }}
            />
          ))}
        </Section>
      </Panel>
    </div>
  );

  const group = (name: HaloGroup, position: Position, offset: number, content: ReactNode) => {
    if (!shown.has(name)) return null;
    // Beside the card, a group centres on the symbol rather than on the whole card (whose name and badges below
    // would otherwise bring it down beside the name).
    const beside = position === Position.Left || position === Position.Right;
    return (
      <NodeToolbar
        nodeId={personId}
        isVisible
        position={position}
        offset={offset}
        align={beside ? 'start' : 'center'}
        className={`dd-halo dd-halo--${name} nodrag nopan nowheel`}
      >
        <div
          ref={(element) => void groupElements.current.set(name, element)}
          className={`dd-halo__group${beside ? ' dd-halo__group--beside' : ''}`}
          style={groupTransform(shifts[name as MovableGroup], beside ? place.symbolMiddle : null)}
          {...shield}
          onKeyDown={onKeyDown}
          data-halo-menu={anyOpen ? 'ouvert' : undefined}
        >
          {content}
        </div>
      </NodeToolbar>
    );
  };

  const partnerAnswer = guard('conjoint');
  const childAnswer = guard('enfant');

  return (
    <>
      {group(
        'parents',
        Position.Top,
        place.parents,
        <div className="dd-halo__stack" ref={menu === 'parents' || (choice && choice.kind !== 'enfant') ? panel : undefined}>
          {choice && choice.kind !== 'enfant' ? (
            choiceList
          ) : (
            <>
              <Entry
                buttonRef={(element) => {
                  registerOpener('parents')(element);
                  registerOpener('first')(element);
                }}
                first
                icon={<PlusIcon />}
                label={translate('halo.parentsFratrie')}
                expanded={menu === 'parents'}
                onActivate={() => {
                  lastOpener.current = 'parents';
                  setMenu(menu === 'parents' ? null : 'parents');
                }}
              />
              {parentsMenu}
            </>
          )}
        </div>,
      )}
      {group(
        'partner',
        Position.Left,
        place.side,
        <Entry
          icon={<PlusIcon />}
          label={translate('lien.type.conjoint')}
          dataVisite="halo-conjoint"
          blockedReason={partnerAnswer.blocked ? partnerAnswer.reason : undefined}
          onActivate={() => ask('conjoint', 'partner')}
          buttonRef={registerOpener('partner')}
        />,
      )}
      {group(
        'actions',
        Position.Top,
        place.actions,
        <div className="dd-halo__toolbar" role="toolbar" aria-label={translate('halo.actionsAria')}>
          <Entry
            className="dd-halo__tool"
            icon={<PencilIcon />}
            label=""
            title={translate('halo.renommer')}
            ariaLabel={translate('halo.renommerAria')}
            onActivate={() => ops.startRename(personId)}
          />
          <Entry
            className="dd-halo__tool dd-halo__tool--gender"
            label={words.letter}
            title={translate('halo.genreTitre', { genre: words.word })}
            ariaLabel={translate('halo.genreAria', { genre: words.word })}
            onActivate={() => ops.editIdentity(personId, 'gender', nextGender(gender))}
          />
          <Entry
            className="dd-halo__tool"
            icon={<PadlockIcon closed={pinned} />}
            label=""
            pressed={pinned}
            title={translate(pinned ? 'halo.fixee.titre' : 'halo.fixer.titre')}
            ariaLabel={translate(pinned ? 'halo.fixee.aria' : 'halo.fixer.aria')}
            onActivate={() => ops.editPersonField(personId, 'pinned', !pinned)}
          />
          {foldCount > 0 && (
            <Entry
              className="dd-halo__tool"
              icon={<LayersIcon />}
              label=""
              pressed={folded}
              title={translate(folded ? 'halo.calque.deplier.titre' : 'halo.calque.replier.titre', { n: foldCount })}
              ariaLabel={translate(folded ? 'halo.calque.repliee.aria' : 'halo.calque.replier.aria', { n: foldCount })}
              onActivate={() => ops.setFolded(personId, !folded)}
            />
          )}
          <span className="dd-halo__divider" aria-hidden="true" />
          <Entry
            className="dd-halo__tool dd-halo__tool--wide"
            icon={<SheetIcon />}
            label={translate('halo.fiche')}
            title={translate('halo.fiche.aide')}
            dataVisite="halo-fiche"
            onActivate={() => ops.openSheet(personId)}
          />
          <span className="dd-halo__divider" aria-hidden="true" />
          <Entry
            className="dd-halo__tool dd-halo__tool--danger"
            icon={<BinIcon />}
            label=""
            title={translate('halo.supprimer.titre')}
            ariaLabel={translate('halo.supprimer.aria')}
            onActivate={() => void remove()}
          />
        </div>,
      )}
      {group(
        'link',
        Position.Right,
        place.side,
        <div className="dd-halo__stack" ref={menu === 'link' || abuse !== null ? panel : undefined}>
          <Entry
            icon={<LinkIcon />}
            label={translate('halo.lien')}
            dataVisite="halo-lien"
            expanded={menu === 'link' || abuse !== null}
            buttonRef={registerOpener('link')}
            onActivate={() => {
              lastOpener.current = 'link';
              setAbuse(null);
              setMenu(menu === 'link' || abuse !== null ? null : 'link');
            }}
          />
          {linkMenu}
          {roleList}
        </div>,
      )}
      {group(
        'child',
        Position.Bottom,
        place.child,
        <div className="dd-halo__stack" ref={choice?.kind === 'enfant' ? panel : undefined}>
          {choice?.kind === 'enfant' ? (
            choiceList
          ) : (
            <Entry
              icon={<PlusIcon />}
              label={translate('lien.type.enfant')}
              blockedReason={childAnswer.blocked ? childAnswer.reason : undefined}
              onActivate={() => ask('enfant', 'child')}
              buttonRef={registerOpener('child')}
            />
          )}
        </div>,
      )}
    </>
  );
}
