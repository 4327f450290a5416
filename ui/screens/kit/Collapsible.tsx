// A section whose body folds away under its heading; the heading is a button that says whether it is open.
import { useId, useState, type ReactNode } from 'react';

export interface CollapsibleProps {
  title: ReactNode;
  children?: ReactNode;
  defaultOpen?: boolean;
  /** Controlled use: the caller keeps the state. */
  open?: boolean;
  onToggle?(open: boolean): void;
  /** Level of the heading that holds the button. */
  level?: 2 | 3 | 4;
  className?: string;
  /** Extra hook for tours and tests (`data-visite`). */
  visite?: string;
}

export function Collapsible({ title, children, defaultOpen = false, open, onToggle, level = 3, className, visite }: CollapsibleProps) {
  const [ownOpen, setOwnOpen] = useState(defaultOpen);
  const isOpen = open ?? ownOpen;
  const bodyId = useId();
  const Heading = `h${level}` as const;
  const toggle = () => {
    const next = !isOpen;
    if (open === undefined) setOwnOpen(next);
    onToggle?.(next);
  };
  return (
    <section className={`kit-collapsible${isOpen ? ' kit-collapsible-open' : ''}${className ? ` ${className}` : ''}`} data-visite={visite}>
      <Heading className="kit-collapsible-heading">
        <button type="button" className="kit-collapsible-toggle" aria-expanded={isOpen} aria-controls={bodyId} onClick={toggle}>
          <span className="kit-collapsible-chevron" aria-hidden="true">
            ▸
          </span>
          {title}
        </button>
      </Heading>
      <div id={bodyId} className="kit-collapsible-body" hidden={!isOpen}>
        {children}
      </div>
    </section>
  );
}
