// The genogram canvas: a controlled canvas whose nodes and links come from the workspace's displayed document and
// whose reports (clicks, drags, measured sizes) go back to the workspace's operations. The canvas changes nothing
// by itself: its own selection, delete key and keyboard handling are off, and nothing can be connected by hand.
import {
  Background,
  BackgroundVariant,
  ControlButton,
  Controls,
  getViewportForBounds,
  ReactFlow,
  ReactFlowProvider,
  useReactFlow,
  useReactFlowStoreApi,
  type EdgeTypes,
  type NodeChangeset,
  type NodeTypes,
  type OnNodeDrag,
} from '@xyflow/react';
import '@xyflow/react/dist/base.css';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore, type FocusEvent, type KeyboardEvent, type MouseEvent } from 'react';
import { translate } from '../../i18n/index.ts';
import { useLocaleRender } from '../kit/use-locale-render.ts';
import { TOUR_TARGET_ABSENT_EVENT, type GenogramCanvasProps, type NodeMove, type NodeSize, type WorkspaceApi } from '../workspace/contracts.ts';
import { TOUR_TARGET_EVENT } from '../sheets/Timeline.tsx';
import { CanvasNodeActionsContext, type CanvasNodeActions } from './canvas-actions.ts';
import { createFlowConverter, type MeasuredSizes, type RoleNames } from './canvas-elements.ts';
import { findCanvasElement } from './canvas-dom.ts';
import { createAreaCuller, DRAW_AHEAD_PX, FIRST_AHEAD_PX, nextDrawnArea, viewBox, WIDEN_AFTER_MS, type Box } from './drawn-area.ts';
import { haloReach, personFootprint, viewportShowing } from './keep-in-view.ts';
import { HouseholdNode } from './HouseholdNode.tsx';
import type { CanvasFlowNode, RelationFlowEdge } from './node-data.ts';
import { PersonNode } from './PersonNode.tsx';
import { RelationEdge } from './RelationEdge.tsx';
import { createSizeReporter } from './size-reports.ts';
import { UnionNode } from './UnionNode.tsx';
import './canvas.css';

// Types at module scope: a new object on each render would make the canvas library remount every node.
const nodeTypes: NodeTypes = { genogram: PersonNode, union: UnionNode, household: HouseholdNode };
const edgeTypes: EdgeTypes = { relation: RelationEdge };

export const ZOOM_LIMITS = { min: 0.5, max: 2 } as const;
/** Fitting the whole genogram never enlarges it past its natural size. */
const FIT_VIEW_OPTIONS = { padding: 0.12, maxZoom: 1 } as const;
const PRO_OPTIONS = { hideAttribution: true } as const;
/** Frames the focus may wait for a symbol brought into view before it is drawn. */
const FOCUS_FRAMES = 10;
/** How long the view glides to a symbol it brings into view (none when the user asks for reduced motion). */
const FOLLOW_MS = 240;
/** The tour's name of the patient's symbol. */
const TOUR_PATIENT = 'canevas-patient';

function followDuration(): number {
  try {
    return globalThis.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true ? 0 : FOLLOW_MS;
  } catch {
    return FOLLOW_MS;
  }
}

function ariaLabels() {
  return {
    'node.a11yDescription.default': translate('canevas.aide.personne'),
    'node.a11yDescription.keyboardDisabled': translate('canevas.aide.personne'),
    'edge.a11yDescription.default': translate('canevas.aide.lien'),
    'controls.ariaLabel': translate('canevas.commandes'),
    'controls.zoomIn.ariaLabel': translate('canevas.zoomAvant'),
    'controls.zoomOut.ariaLabel': translate('canevas.zoomArriere'),
    'controls.fitView.ariaLabel': translate('canevas.toutVoir'),
    'controls.interactive.ariaLabel': translate('canevas.commandes'),
  };
}

function FitIcon() {
  return (
    <svg viewBox="0 0 32 30" aria-hidden="true" focusable="false">
      <path d="M3.7 4.6c0-.5.4-.9.9-.9h5.2V0H4.7C2.1 0 0 2.1 0 4.6v5.2h3.7V4.6zM27.4 0h-5.2v3.7h5.2c.5 0 1 .4 1 .9v5.2H32V4.6C32 2.1 29.9 0 27.4 0zm.9 24.8c0 .5-.4.9-.9.9h-5.2v3.8h5.2c2.6 0 4.6-2.1 4.6-4.7v-5.1h-3.7v5.1zM4.6 25.8c-.5 0-.9-.4-.9-.9v-5.1H0v5.1c0 2.6 2.1 4.7 4.7 4.7h5.1v-3.8H4.6z" />
    </svg>
  );
}

/**
 * The canvas area drawn around the view (drawn-area.ts), following the canvas library's view. Read as an external
 * store, so a new area is drawn in the same frame as the view step that asks for it.
 */
function useDrawnArea(): Box | null {
  const { viewportStore } = useReactFlowStoreApi();
  const [store] = useState(() => {
    let area: Box | null = null;
    // The first area is the view alone (see FIRST_AHEAD_PX); `narrow` until the room ahead has been added.
    let narrow = false;
    const update = (widen = false) => {
      const { transform, width, height } = viewportStore.getState();
      const view = viewBox(transform, width, height);
      const first = area === null;
      const next = view ? nextDrawnArea(widen ? null : area, view, transform[2], first ? FIRST_AHEAD_PX : DRAW_AHEAD_PX) : null;
      if (view ? next === null : area === null) return false;
      narrow = first && next !== null;
      area = next;
      return true;
    };
    update();
    return {
      get: () => area,
      subscribe: (changed: () => void) => {
        let widening: ReturnType<typeof setTimeout> | undefined;
        const widenSoon = () => {
          if (!narrow || widening !== undefined) return;
          widening = setTimeout(() => {
            widening = undefined;
            if (narrow && update(true)) changed();
          }, WIDEN_AFTER_MS);
        };
        const stop = viewportStore.subscribe(() => {
          if (update()) changed();
          widenSoon();
        });
        if (update()) changed();
        widenSoon();
        return () => {
          stop();
          if (widening !== undefined) clearTimeout(widening);
        };
      },
    };
  });
  return useSyncExternalStore(store.subscribe, store.get);
}

function CanvasView({ workspace, children }: GenogramCanvasProps) {
  const locale = useLocaleRender();
  const latest = useRef<WorkspaceApi>(workspace);
  useLayoutEffect(() => {
    latest.current = workspace;
  });
  const ops = () => latest.current.ops;

  const [convert] = useState(createFlowConverter);
  // Sizes the canvas library measured. The library keeps them itself; nodes carry them only so that a record handed
  // anew keeps its measurement. Kept aside rather than in state: a symbol coming into view for the first time while
  // the view moves must not redraw the whole canvas (the next conversion reads them).
  const measured = useRef(new Map<string, { width: number; height: number }>());
  const roles = useMemo<RoleNames>(
    () => ({
      person: translate('canevas.role.personne'),
      union: translate('canevas.role.union'),
      household: translate('canevas.role.foyer'),
      link: translate('canevas.role.lien'),
    }),
    [locale],
  );
  const { nodes, edges } = useMemo(() => convert(workspace.displayed, measured.current as MeasuredSizes, roles), [convert, workspace.displayed, roles]);
  const area = useDrawnArea();
  const [cull] = useState(createAreaCuller);
  const drawn = cull({ nodes, edges }, area);
  const nodeTypeOf = useRef(new Map<string, string | undefined>());
  nodeTypeOf.current = new Map(nodes.map((n) => [n.id, n.type]));

  const flow = useReactFlow<CanvasFlowNode, RelationFlowEdge>();
  const { viewportStore } = useReactFlowStoreApi();
  const wrapper = useRef<HTMLDivElement>(null);

  // Sizes go to the workspace once the view rests (each one it learns makes a new displayed document).
  const [sizeReporter] = useState(() => createSizeReporter((sizes) => ops().reportSizes(sizes)));
  useEffect(
    () =>
      viewportStore.subscribe((state, previous) => {
        if (state.transform !== previous.transform) sizeReporter.viewMoved();
      }),
    [viewportStore, sizeReporter],
  );
  useEffect(() => () => sizeReporter.dispose(), [sizeReporter]);

  const onNodesChange = useCallback((changes: NodeChangeset<CanvasFlowNode>) => {
    const moves: NodeMove[] = [];
    const sizes: NodeSize[] = [];
    const types = nodeTypeOf.current;
    for (const change of changes) {
      if (change.type === 'position' && change.position && types.get(change.id) !== 'household') {
        moves.push({ id: change.id, position: change.position });
      } else if (change.type === 'dimensions' && change.dimensions) {
        sizes.push({ id: change.id, width: change.dimensions.width, height: change.dimensions.height });
      }
    }
    if (moves.length > 0) ops().moveNodes(moves);
    if (sizes.length > 0) {
      for (const size of sizes) measured.current.set(size.id, { width: size.width, height: size.height });
      sizeReporter.measured(sizes.filter((size) => types.get(size.id) !== 'household'));
    }
  }, []);

  const onNodeDragStart: OnNodeDrag<CanvasFlowNode> = useCallback((_event, _node, dragged) => {
    ops().dragStart(dragged.map((n) => n.id));
  }, []);
  const onNodeDragStop: OnNodeDrag<CanvasFlowNode> = useCallback(() => ops().dragEnd(), []);

  const onNodeClick = useCallback((_event: MouseEvent, node: CanvasFlowNode) => {
    const { view } = latest.current;
    if (node.type === 'genogram') {
      if (view.pendingLink) ops().completeLinkMode(node.id);
      else ops().selectPerson(node.id);
    } else if (node.type === 'union') {
      ops().selectUnion(node.id);
    }
  }, []);
  const onNodeDoubleClick = useCallback((_event: MouseEvent, node: CanvasFlowNode) => {
    if (node.type === 'genogram' && !latest.current.view.pendingLink) ops().selectPerson(node.id, { openSheet: true });
  }, []);
  const onEdgeClick = useCallback((_event: MouseEvent, edge: RelationFlowEdge) => ops().selectLink(edge.id), []);
  const onPaneClick = useCallback(() => ops().clearSelection(), []);

  // Enter or Space on a focused line selects it; the workspace's keys act on symbols only.
  const onKeyDown = useCallback((event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const target = event.target as Element;
    if (!target.classList?.contains('react-flow__edge')) return;
    const id = target.getAttribute('data-id');
    if (id === null) return;
    event.preventDefault();
    ops().selectLink(id);
  }, []);

  const nodeActions = useMemo<CanvasNodeActions>(
    () => ({
      commitName: (_id, text) => ops().commitRename(text),
      cancelName: () => ops().cancelRename(),
      selectHousehold: (label) => ops().selectHousehold(label),
    }),
    [],
  );


  // The whole genogram in view, never enlarged past its natural size. Computed from every node the canvas holds,
  // drawn or not (only what is in view is drawn, so the library's own fitting would see only that).
  const allIds = useRef<string[]>([]);
  allIds.current = nodes.map((n) => n.id);
  const fitAll = useCallback(
    (durationMs = 0): boolean => {
      const root = wrapper.current;
      const ids = allIds.current;
      if (!root || ids.length === 0 || root.clientWidth === 0 || root.clientHeight === 0) return false;
      const bounds = flow.getNodesBounds(ids);
      const viewport = getViewportForBounds(bounds, root.clientWidth, root.clientHeight, ZOOM_LIMITS.min, FIT_VIEW_OPTIONS.maxZoom, FIT_VIEW_OPTIONS.padding);
      void flow.setViewport(viewport, { duration: durationMs });
      return true;
    },
    [flow],
  );
  const fitted = useRef(false);
  const hasNodes = nodes.length > 0;
  useEffect(() => {
    if (fitted.current || !hasNodes) return undefined;
    let frames = FOCUS_FRAMES;
    let frame = 0;
    const attempt = () => {
      if (fitAll()) fitted.current = true;
      else if (frames-- > 0) frame = requestAnimationFrame(attempt);
    };
    attempt();
    return () => {
      cancelAnimationFrame(frame);
      // The canvas library forgets its view when it is taken down (as a strict development render does): fit again.
      fitted.current = false;
    };
  }, [hasNodes, fitAll]);

  // Pans the view (zoom kept) so that a person's symbol, its dates and its name field are whole inside the pane.
  // Only what is in view is drawn: a person added beyond the edge would otherwise have no name field to type in.
  const positionOf = useRef(new Map<string, { x: number; y: number }>());
  positionOf.current = new Map(nodes.map((n) => [n.id, n.position]));
  const keepInView = useCallback(
    (id: string): boolean => {
      const root = wrapper.current;
      const position = positionOf.current.get(id);
      if (!root || !position || root.clientWidth === 0 || root.clientHeight === 0) return false;
      const viewport = flow.getViewport();
      // A selected person shows its halo around it: the halo is brought into view with the symbol.
      const reach = latest.current.view.selectedPersonId === id ? haloReach(viewport.zoom) : undefined;
      const next = viewportShowing(personFootprint(position), viewport, root.clientWidth, root.clientHeight, undefined, reach);
      if (next) void flow.setViewport(next, { duration: followDuration() });
      return true;
    },
    [flow],
  );

  // The person being named is followed: when the naming starts, and again when the layout moves it (its first
  // position is provisional) while the naming goes on. Once drawn, the name field takes the focus itself.
  const renamingId = workspace.view.renamingPersonId;
  const renamingAt = renamingId !== null ? positionOf.current.get(renamingId) : undefined;
  useEffect(() => {
    if (renamingId === null || renamingAt === undefined) return undefined;
    let frames = FOCUS_FRAMES;
    let frame = 0;
    // After the first fitting, which would otherwise undo the pan.
    const attempt = () => {
      if (fitted.current && keepInView(renamingId)) return;
      if (frames-- > 0) frame = requestAnimationFrame(attempt);
    };
    attempt();
    return () => cancelAnimationFrame(frame);
  }, [renamingId, renamingAt?.x, renamingAt?.y, keepInView]);

  // The guided tour pointing at the patient: brought whole into view when it is drawn but cut by the pane's edge,
  // centred when it lies outside the view (it is then not drawn, and the tour cannot find it).
  useEffect(() => {
    const root = wrapper.current;
    const patientId = () => latest.current.displayed.persons.find((p) => p.data.metadata.isPatient === true)?.id;
    const onAbsent = (event: Event) => {
      if ((event as CustomEvent<{ target?: string }>).detail?.target !== TOUR_PATIENT) return;
      const id = patientId();
      const position = id !== undefined ? positionOf.current.get(id) : undefined;
      if (!position) return;
      void flow.setCenter(position.x + 30, position.y + 30, { zoom: flow.getZoom(), duration: 0 });
    };
    const onPointed = (event: Event) => {
      if ((event as CustomEvent<{ target?: string }>).detail?.target !== TOUR_PATIENT) return;
      const id = (event.target as Element | null)?.closest?.('.react-flow__node')?.getAttribute('data-id');
      if (id) keepInView(id);
    };
    globalThis.addEventListener(TOUR_TARGET_ABSENT_EVENT, onAbsent);
    root?.addEventListener(TOUR_TARGET_EVENT, onPointed);
    return () => {
      globalThis.removeEventListener(TOUR_TARGET_ABSENT_EVENT, onAbsent);
      root?.removeEventListener(TOUR_TARGET_EVENT, onPointed);
    };
  }, [flow, keepInView]);

  useEffect(() => {
    const focusNode = (id: string, framesLeft = FOCUS_FRAMES) => {
      const root = wrapper.current;
      const element = root ? findCanvasElement(root, '.react-flow__node', id) : null;
      if (element instanceof HTMLElement) {
        // Drawn (the drawn area reaches beyond the view) but perhaps out of view: the view pans to it, never the
        // browser's scrolling of the canvas, which would shift the whole drawing off its place.
        if (framesLeft === FOCUS_FRAMES) keepInView(id);
        element.focus({ preventScroll: true });
        return;
      }
      if (framesLeft === FOCUS_FRAMES) {
        // Only what is in view is drawn: bring the symbol into view first, then focus it once it is there.
        const node = flow.getNode(id);
        if (node) void flow.setCenter(node.position.x + 30, node.position.y + 30, { zoom: flow.getZoom(), duration: 0 });
      }
      if (framesLeft > 0) requestAnimationFrame(() => focusNode(id, framesLeft - 1));
    };
    return ops().registerCanvas({
      centreOn: (point, zoom, durationMs) => void flow.setCenter(point.x, point.y, { zoom, duration: durationMs }),
      focusNode: (id) => focusNode(id),
      fitView: () => void fitAll(300),
    });
  }, [flow, fitAll, keepInView]);

  // A symbol reached by the keyboard (Tab) out of view is brought into view by a pan; the browser would otherwise
  // scroll the canvas's frame to it and shift the drawing off its place, which is undone if it happens anyway.
  const onFocus = useCallback(
    (event: FocusEvent<HTMLDivElement>) => {
      const target = event.target as Element;
      const node = target.classList?.contains('react-flow__node') ? target : null;
      const id = node?.getAttribute('data-id');
      if (id && node!.matches(':focus-visible')) keepInView(id);
    },
    [keepInView],
  );
  useEffect(() => {
    const frame = wrapper.current?.querySelector('.react-flow');
    if (!frame) return undefined;
    const unscroll = () => {
      if (frame.scrollTop !== 0 || frame.scrollLeft !== 0) frame.scrollTo(0, 0);
    };
    frame.addEventListener('scroll', unscroll);
    return () => frame.removeEventListener('scroll', unscroll);
  }, []);

  const labels = useMemo(ariaLabels, [locale]);
  const linkMode = workspace.view.pendingLink !== null;

  return (
    <CanvasNodeActionsContext.Provider value={nodeActions}>
      <div ref={wrapper} className={`dd-canvas${linkMode ? ' dd-canvas--link-mode' : ''}`} tabIndex={-1} onKeyDown={onKeyDown} onFocus={onFocus}>
        <ReactFlow<CanvasFlowNode, RelationFlowEdge>
          nodes={drawn.nodes as CanvasFlowNode[]}
          edges={drawn.edges as RelationFlowEdge[]}
          nodeTypes={nodeTypes}
          edgeTypes={edgeTypes}
          onNodesChange={onNodesChange}
          onNodeDragStart={onNodeDragStart}
          onNodeDragStop={onNodeDragStop}
          onNodeClick={onNodeClick}
          onNodeDoubleClick={onNodeDoubleClick}
          onEdgeClick={onEdgeClick}
          onPaneClick={onPaneClick}
          minZoom={ZOOM_LIMITS.min}
          maxZoom={ZOOM_LIMITS.max}
          panOnScroll
          zoomOnScroll={false}
          zoomOnPinch
          zoomOnDoubleClick={false}
          deleteKeyCode={null}
          selectionKeyCode={null}
          multiSelectionKeyCode={null}
          panActivationKeyCode={null}
          zoomActivationKeyCode={null}
          disableKeyboardA11y
          selectionOnDrag={false}
          nodesConnectable={false}
          edgesReconnectable={false}
          connectOnClick={false}
          nodesFocusable
          edgesFocusable
          elevateEdgesOnSelect={false}
          proOptions={PRO_OPTIONS}
          ariaLabelConfig={labels}
        >
          <Background variant={BackgroundVariant.Dots} gap={22} size={1.4} color="#c5cfd9" />
          <Controls showInteractive={false} showFitView={false} position="bottom-right">
            <ControlButton className="react-flow__controls-fitview" onClick={() => fitAll(300)} title={labels['controls.fitView.ariaLabel']} aria-label={labels['controls.fitView.ariaLabel']}>
              <FitIcon />
            </ControlButton>
          </Controls>
          {children}
        </ReactFlow>
      </div>
    </CanvasNodeActionsContext.Provider>
  );
}

export function GenogramCanvas(props: GenogramCanvasProps) {
  return (
    <ReactFlowProvider>
      <CanvasView {...props} />
    </ReactFlowProvider>
  );
}
