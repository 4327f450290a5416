// Placeholder until the guided tour lands: its owner replaces this file. The root draws it while a tour runs.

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

export function TourOverlay(_props: TourOverlayProps) {
  return null;
}
