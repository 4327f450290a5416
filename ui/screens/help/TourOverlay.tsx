// The guided tour drawn above whichever screen is shown: a spotlight on the element the current step points at,
// the rest of the window dimmed (clicks still go through to the page), and a bubble with the step's text. An action
// step advances once the user has used its target (a click on it or inside it, or its activation from the
// keyboard); a landmark step advances with "Suivant". Escape or "Quitter la visite" ends the tour at once.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import { TOUR_TARGET_EVENT } from '../sheets/Timeline.tsx';
import { CANVAS_HOOKS, OVERLAY_ATTRIBUTE, TOUR_ACTIVATION_EVENT, TOUR_TARGET_ABSENT_EVENT } from '../workspace/contracts.ts';
import { BUBBLE_GAP, bubblePlacement, spotlightFrame, spotlightMoved, type Box } from './tour-placement.ts';
import { nextStepIndex, tourStep, type TourScreen, type TourStep } from './tours.ts';
import './tour.css';

export interface TourPosition {
  section: string;
  index: number;
}

export interface TourOverlayProps {
  section: string;
  index: number;
  /** Moves to another step; null ends the tour. */
  onStep(next: TourPosition | null): void;
  onQuit(): void;
}

/** The selector of a tour target, the value escaped (it is data, not selector syntax). */
export function tourTargetSelector(target: string): string {
  const escaped = typeof CSS !== 'undefined' && typeof CSS.escape === 'function' ? CSS.escape(target) : target.replace(/["\\]/g, '\\$&');
  return `[data-visite="${escaped}"]`;
}

interface Frame {
  /** The target's rectangle, when it is on screen with a size. */
  readonly spot: Box | null;
  /** The screen shown beneath the overlay. */
  readonly screen: TourScreen;
}

/** Frames a step's target may be missing before the page is told it is looked for, and between two reminders. */
const ABSENT_FRAMES = 3;
const ABSENT_REMINDER_FRAMES = 30;

function shownScreen(anchor: Element | null): TourScreen {
  const doc = anchor?.ownerDocument ?? globalThis.document;
  const marked = anchor?.closest('[data-ecran]')?.getAttribute('data-ecran');
  if (marked === 'dossier' || marked === 'accueil') return marked;
  return doc.querySelector(tourTargetSelector(CANVAS_HOOKS.region)) ? 'dossier' : 'accueil';
}

function waitingLine(step: TourStep, screen: TourScreen): string {
  if (step.screen !== screen) return translate(step.screen === 'dossier' ? 'visite.attente.dossier' : 'visite.attente.accueil');
  return translate('visite.attente');
}

function reducedMotion(): boolean {
  try {
    return globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;
  } catch {
    return false;
  }
}

function isFocusable(element: Element | null): element is HTMLElement {
  if (!(element instanceof HTMLElement) || !element.isConnected) return false;
  if (element.matches('button:not([disabled]), a[href], input:not([disabled]), select:not([disabled]), textarea:not([disabled])')) return true;
  return element.hasAttribute('tabindex') && Number(element.getAttribute('tabindex')) >= 0;
}

export function TourOverlay({ section, index, onStep, onQuit }: TourOverlayProps) {
  useLocaleRender();
  const step = tourStep(section, index);
  const root = useRef<HTMLDivElement>(null);
  const bubble = useRef<HTMLDivElement>(null);
  const nextButton = useRef<HTMLButtonElement>(null);
  const [frame, setFrame] = useState<Frame>({ spot: null, screen: 'accueil' });
  const [bubbleHeight, setBubbleHeight] = useState(0);
  const [viewport, setViewport] = useState(() => ({ width: globalThis.innerWidth ?? 0, height: globalThis.innerHeight ?? 0 }));

  // The latest props, read by listeners installed once.
  const latest = useRef({ section, index, step, onStep, onQuit });
  latest.current = { section, index, step, onStep, onQuit };

  const stepId = step ? `${section}#${index}` : null;

  // An unknown section or a step past the end: nothing to show, the tour is over.
  useEffect(() => {
    if (step === null) onQuit();
  }, [step, onQuit]);

  const advance = useCallback(() => {
    const { section: current, index: at, onStep: move } = latest.current;
    const next = nextStepIndex(current, at);
    move(next === null ? null : { section: current, index: next });
  }, []);

  // The step whose advance is already scheduled, so a click and a keyboard report of one use count once.
  const scheduled = useRef<string | null>(null);
  const advanceAfterPage = useCallback(
    (origin: EventTarget | null, countsIfInside: boolean) => {
      const { step: current, section: at, index } = latest.current;
      if (!current || current.type !== 'action' || !(origin instanceof Element)) return;
      const selector = tourTargetSelector(current.target);
      const used = origin.closest(selector) !== null || (countsIfInside && origin.querySelector(selector) !== null);
      if (!used) return;
      const id = `${at}#${index}`;
      if (scheduled.current === id) return;
      scheduled.current = id;
      // Just after the page has handled the same event: the next step's target is usually what that handling shows.
      setTimeout(() => {
        const now = latest.current;
        if (`${now.section}#${now.index}` === id) advance();
      }, 0);
    },
    [advance],
  );

  // Clicks are watched before the page sees them; Escape ends the tour whatever holds the focus.
  useEffect(() => {
    const onClick = (event: MouseEvent) => advanceAfterPage(event.target, false);
    // A symbol activated from the keyboard produces no click: the workspace reports it from the activated element,
    // which holds the target rather than lying inside it.
    const onActivation = (event: Event) => advanceAfterPage(event.target, true);
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return;
      latest.current.onQuit();
    };
    globalThis.addEventListener('click', onClick, true);
    globalThis.addEventListener(TOUR_ACTIVATION_EVENT, onActivation, true);
    globalThis.addEventListener('keydown', onKey, true);
    return () => {
      globalThis.removeEventListener('click', onClick, true);
      globalThis.removeEventListener(TOUR_ACTIVATION_EVENT, onActivation, true);
      globalThis.removeEventListener('keydown', onKey, true);
    };
  }, [advanceAfterPage]);

  // Every display frame: where the target is, and which screen is shown. State changes only on a real move.
  const announced = useRef<{ step: string | null; element: Element | null }>({ step: null, element: null });
  const scrolled = useRef<Element | null>(null);
  useEffect(() => {
    if (!step) return undefined;
    let handle = 0;
    let frames = 0;
    let announcedAt = 0;
    let missing = 0;
    const look = () => {
      frames += 1;
      const doc = root.current?.ownerDocument ?? globalThis.document;
      const element = doc.querySelector(tourTargetSelector(step.target));
      // A target not found for a few frames is asked for (the drawing draws only what is in its view), and again now
      // and then while it stays missing: the screen holding it may not be shown yet.
      missing = element ? 0 : missing + 1;
      if (missing >= ABSENT_FRAMES && (missing - ABSENT_FRAMES) % ABSENT_REMINDER_FRAMES === 0) {
        globalThis.dispatchEvent(new CustomEvent(TOUR_TARGET_ABSENT_EVENT, { detail: { target: step.target } }));
      }
      if (element && (announced.current.step !== stepId || announced.current.element !== element)) {
        announced.current = { step: stepId, element };
        announcedAt = frames;
        // Lets the element make itself visible (a collapsed section opens).
        element.dispatchEvent(new CustomEvent(TOUR_TARGET_EVENT, { bubbles: true, detail: { target: step.target } }));
      }
      const view = globalThis.document?.documentElement;
      const width = globalThis.innerWidth || view?.clientWidth || 0;
      const height = globalThis.innerHeight || view?.clientHeight || 0;
      let spot: Box | null = null;
      if (element) {
        const rect = element.getBoundingClientRect();
        if (rect.width > 0 && rect.height > 0) {
          spot = { left: rect.left, top: rect.top, width: rect.width, height: rect.height };
          // A target outside the window (a section low in a scrolled sheet) is brought into view once; never inside
          // the drawing, whose own view is the canvas's to move.
          // Two frames after it was told it is pointed at, so a section that opens then is measured open.
          const outside = rect.top < 0 || rect.left < 0 || rect.bottom > height || rect.right > width;
          if (outside && frames - announcedAt >= 2 && scrolled.current !== element && !element.closest('.react-flow')) {
            scrolled.current = element;
            const tall = rect.height > height - 2 * BUBBLE_GAP;
            revealVertically(element, tall);
          }
        }
      }
      const screen = shownScreen(root.current);
      setFrame((was) => (was.screen === screen && !spotlightMoved(was.spot, spot) ? was : { spot, screen }));
      setViewport((was) => (was.width === width && was.height === height ? was : { width, height }));
      const measured = bubble.current?.offsetHeight ?? 0;
      setBubbleHeight((was) => (Math.abs(was - measured) < 1 ? was : measured));
      handle = globalThis.requestAnimationFrame(look);
    };
    look();
    return () => globalThis.cancelAnimationFrame(handle);
    // The step is the same while its id is.
  }, [stepId]);

  // Focus: an action step leaves it where the user is (the target is used on the page). A landmark step takes it to
  // its button only when the keyboard could not reach that button otherwise: nothing holds the focus, or a modal
  // dialog (the print preview) keeps Tab inside itself. A field being typed in, a menu or a panel keeps it.
  useEffect(() => {
    if (!step || step.type !== 'repere') return undefined;
    const doc = root.current?.ownerDocument ?? globalThis.document;
    const take = () => {
      const active = doc.activeElement;
      const button = nextButton.current;
      if (!button || active === button) return;
      const unreachable = !active || active === doc.body || !!active.closest('[aria-modal="true"]');
      if (unreachable || bubble.current?.contains(active)) button.focus();
    };
    take();
    // Again once the page has settled: a dialog opened by the previous step takes the focus when it mounts.
    let handle = globalThis.requestAnimationFrame(() => {
      handle = globalThis.requestAnimationFrame(take);
    });
    return () => globalThis.cancelAnimationFrame(handle);
    // The step is the same while its id is.
  }, [stepId]);

  // When the tour ends with the focus in its bubble, the focus goes back to the page rather than to its body.
  const returnFocus = useRef<Element | null>(null);
  const focusInside = useRef(false);
  useLayoutEffect(() => {
    return () => {
      if (!focusInside.current) return;
      const { step: last } = latest.current;
      const doc = globalThis.document;
      const target = last ? doc.querySelector(tourTargetSelector(last.target)) : null;
      const candidates = [returnFocus.current, target, doc.querySelector(tourTargetSelector(CANVAS_HOOKS.region))];
      const chosen = candidates.find((candidate) => isFocusable(candidate) && !bubble.current?.contains(candidate));
      // After the bubble has left the page.
      if (chosen) queueMicrotask(() => (chosen as HTMLElement).focus());
    };
  }, []);

  if (!step) return null;

  const { spot, screen } = frame;
  const placement = bubblePlacement(spot, viewport, bubbleHeight);
  const glide = !reducedMotion();
  const ring = spot ? spotlightFrame(spot) : null;
  const textId = `visite-texte-${section.replace(/[^a-z0-9-]/gi, '-')}-${index}`;

  return (
    <div ref={root} className="tour-layer">
      {ring && (
        <div
          className={`tour-spotlight${glide ? ' tour-spotlight--glide' : ''}`}
          aria-hidden="true"
          style={{ left: ring.left, top: ring.top, width: ring.width, height: ring.height }}
        />
      )}
      <div
        ref={bubble}
        className={`tour-bubble tour-bubble--${placement.side}`}
        role="dialog"
        aria-modal="false"
        aria-label={translate('visite.bouton')}
        aria-describedby={textId}
        {...{ [OVERLAY_ATTRIBUTE]: 'visite' }}
        data-etape={stepId ?? undefined}
        style={{ width: placement.width, left: placement.left, top: placement.top, bottom: placement.bottom }}
        onFocus={(event) => {
          focusInside.current = true;
          const from = event.relatedTarget;
          if (from instanceof Element && !bubble.current?.contains(from)) returnFocus.current = from;
        }}
        onBlur={(event) => {
          const to = event.relatedTarget;
          if (!(to instanceof Element) || !bubble.current?.contains(to)) focusInside.current = false;
        }}
      >
        <p className="tour-bubble__position">{translate('visite.etape', { n: step.position, total: step.total })}</p>
        <div id={textId} aria-live="polite">
          <p className="tour-bubble__text">{translate(step.textKey)}</p>
          {spot === null && <p className="tour-bubble__waiting">{waitingLine(step, screen)}</p>}
        </div>
        <div className="tour-bubble__buttons">
          <button type="button" className="kit-button" onClick={() => onQuit()}>
            {translate('visite.quitter')}
          </button>
          {step.type === 'repere' && (
            <button ref={nextButton} type="button" className="kit-button kit-button-primary" onClick={advance}>
              {translate(step.derniere ? 'guide.commencer' : 'visite.suivant')}
            </button>
          )}
        </div>
      </div>
    </div>
  );
}

/**
 * Scrolls a target into view up and down only. The browser's own scrolling would also move any clipped box
 * sideways (the workspace under a sheet still sliding in), leaving the whole screen shifted once the tour is over.
 */
function revealVertically(element: Element, tall: boolean): void {
  const boxes: Element[] = [];
  for (let box = element.parentElement; box; box = box.parentElement) boxes.push(box);
  const lefts = boxes.map((box) => box.scrollLeft);
  element.scrollIntoView?.({ block: tall ? 'start' : 'nearest', inline: 'nearest' });
  boxes.forEach((box, i) => {
    if (box.scrollLeft !== lefts[i]) box.scrollLeft = lefts[i];
  });
}
