// A displayed document made straight from placed drawing records (the render module's sample family, generated
// families), for the canvas's tests and its frame benchmark: the links get their settled couple fields and drawing
// offsets as the workspace gives them, every person and link a plain display record.
import type { DisplayedDocument, DisplayedLink, DisplayedNode, DisplayedPerson } from '../workspace/contracts.ts';
import { reconciledLinks, withDerivedOffsets, type LinkView, type NodeView } from '../../render/index.ts';

export interface DisplayOptions {
  readonly selectedPersonId?: string | null;
  readonly selectedLinkId?: string | null;
  readonly renamingPersonId?: string | null;
  readonly eventsShown?: boolean;
}

export function displayedFromDrawing(nodes: readonly NodeView[], links: readonly LinkView[], options: DisplayOptions = {}): DisplayedDocument {
  const prepared = withDerivedOffsets(nodes, reconciledLinks(links));
  const shown: DisplayedNode[] = nodes.map((node) =>
    node.type === 'genogram'
      ? ({
          ...node,
          display: {
            description: node.id,
            eventsShown: options.eventsShown ?? true,
            renaming: options.renamingPersonId === node.id,
            realFirstName: '',
            selected: options.selectedPersonId === node.id,
            badges: [],
            dimmed: false,
            foldedCount: 0,
          },
        } as unknown as DisplayedNode)
      : ({ ...node, display: { description: 'Point d’union du couple', dimmed: false, selected: false } } as unknown as DisplayedNode),
  );
  const edges = prepared.map(
    (link) =>
      ({
        ...link,
        display: {
          description: link.id,
          focusable: link.targetHandle !== 'union-left',
          selected: options.selectedLinkId === link.id,
          dimmed: false,
        },
      }) as unknown as DisplayedLink,
  );
  return {
    nodes: shown,
    edges,
    persons: shown.filter((n): n is DisplayedPerson => n.type === 'genogram'),
    hiddenIds: new Set(),
    layers: [],
    anonymised: false,
    analysis: null,
  };
}
