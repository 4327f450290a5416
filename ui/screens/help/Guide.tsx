// The user guide: a table of contents of two chapters, a reading area (the start page with a card per chapter, or
// one section with its tip and its guided tour) and a footer to read on from section to section. Each opening starts
// afresh: no current section, both chapters expanded.
import { useEffect, useId, useRef, useState } from 'react';
import { translate } from '../../i18n/index.ts';
import { Modal, useLocaleRender, type FocusTarget } from '../kit/index.ts';
import type { GuideProps } from '../workspace/contracts.ts';
import { chapterOf, guideSections, sectionPosition, type GuideChapterId, type GuideSectionId } from './help-content.ts';
import './help.css';

export interface GuideScreenProps extends GuideProps {
  /** Where the focus goes on closing when nothing had it before the guide opened (its opening on the home screen). */
  readonly fallbackFocus?: FocusTarget;
}

export function Guide({ onClose, onStartTour, onOpenExample, fallbackFocus }: GuideScreenProps) {
  useLocaleRender();
  const titleId = useId();
  const tocTitleId = useId();
  const [current, setCurrent] = useState<GuideSectionId | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<GuideChapterId>>(() => new Set(['base', 'avance']));
  const [opening, setOpening] = useState(false);
  const openingRef = useRef(false);
  const alive = useRef(true);
  const reading = useRef<HTMLDivElement>(null);
  // Where the focus lands on a new page when the button that led there went away: the section's heading, or the
  // first chapter card of the start page.
  const landing = useRef<HTMLElement | null>(null);

  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // A new page starts at its top; a button that took the reader there and went away (a chapter card, "Précédent" on
  // the first section) leaves the focus on the new page rather than on the page body.
  useEffect(() => {
    reading.current?.scrollTo?.({ top: 0 });
    const focused = document.activeElement;
    if (!focused || focused === document.body || !focused.isConnected) landing.current?.focus();
  }, [current]);

  const chapters = guideSections();
  const section = current === null ? null : (chapters.flatMap((c) => c.sections).find((s) => s.id === current) ?? null);
  const position = current === null ? null : sectionPosition(current);

  const choose = (id: GuideSectionId) => {
    setCurrent(id);
    const chapter = chapterOf(id);
    setExpanded((open) => (open.has(chapter) ? open : new Set([...open, chapter])));
  };

  const toggle = (chapter: GuideChapterId) => {
    setExpanded((open) => {
      const next = new Set(open);
      if (!next.delete(chapter)) next.add(chapter);
      return next;
    });
  };

  const openExample = async () => {
    if (!onOpenExample || openingRef.current) return;
    openingRef.current = true;
    setOpening(true);
    try {
      await onOpenExample();
    } catch (error) {
      // The opener says what went wrong; the guide only stays usable.
      console.error('Ouverture du dossier d’exemple impossible :', error);
    } finally {
      openingRef.current = false;
      if (alive.current) setOpening(false);
    }
  };

  const forward = position?.suivante ?? null;

  return (
    <Modal labelledBy={titleId} onCancel={onClose} backdropCancels width={760} className="guide-dialog" fallbackFocus={fallbackFocus}>
      <div className="guide-head">
        <h2 id={titleId} className="kit-modal-title guide-title">
          {translate('guide.titre')}
        </h2>
        <button type="button" className="guide-close" aria-label={translate('guide.fermer')} title={translate('guide.fermer')} onClick={onClose}>
          <span aria-hidden="true">×</span>
        </button>
      </div>

      <div className="guide-body">
        <nav className="guide-toc" aria-labelledby={tocTitleId}>
          <p id={tocTitleId} className="guide-toc-title">
            {translate('guide.sommaire')}
          </p>
          {chapters.map((chapter) => {
            const open = expanded.has(chapter.id);
            const listId = `${titleId}-${chapter.id}`;
            return (
              <div key={chapter.id} className="guide-toc-chapter">
                <button type="button" className="guide-toc-toggle" aria-expanded={open} aria-controls={listId} onClick={() => toggle(chapter.id)}>
                  <span className="guide-toc-marker" aria-hidden="true">
                    ▸
                  </span>
                  {chapter.title}
                </button>
                <ul id={listId} className="guide-toc-sections" hidden={!open}>
                  {chapter.sections.map((s) => (
                    <li key={s.id}>
                      <button
                        type="button"
                        className="guide-toc-section"
                        aria-current={s.id === current ? 'true' : undefined}
                        onClick={() => choose(s.id)}
                      >
                        {s.title}
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            );
          })}
        </nav>

        <div ref={reading} className="guide-reading">
          <p className="guide-position" aria-live="polite">
            {position ? translate('guide.position', { n: position.position, total: position.total }) : ''}
          </p>
          {section ? (
            <article className="guide-section">
              <h3 ref={(element) => void (landing.current = element)} tabIndex={-1} className="guide-section-title">
                {section.title}
              </h3>
              <p className="guide-text">{section.text}</p>
              <aside className="guide-tip" aria-label={translate('guide.astuce')}>
                <p className="guide-tip-title">{translate('guide.astuce')}</p>
                <p className="guide-tip-text">{section.tip}</p>
              </aside>
              <p>
                <button type="button" className="kit-button" title={translate('visite.bouton.aide')} onClick={() => onStartTour(section.id)}>
                  {translate('visite.bouton')}
                </button>
              </p>
            </article>
          ) : (
            <div className="guide-start">
              <p className="guide-intro">{translate('guide.intro')}</p>
              <p className="guide-choose">{translate('guide.choisir')}</p>
              <ul className="guide-cards">
                {chapters.map((chapter, index) => (
                  <li key={chapter.id}>
                    <button
                      type="button"
                      ref={index === 0 ? (element) => void (landing.current = element) : undefined}
                      className="guide-card"
                      aria-label={`${chapter.title} — ${chapter.description}`}
                      onClick={() => choose(chapter.sections[0].id)}
                    >
                      <span className="guide-card-title">{chapter.title}</span>
                      <span className="guide-card-description">{chapter.description}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </div>
          )}
        </div>
      </div>

      <div className="guide-foot">
        {onOpenExample && (
          <button type="button" className="kit-button guide-example" aria-busy={opening} onClick={() => void openExample()}>
            {translate('guide.voirExemple')}
          </button>
        )}
        <span className="guide-foot-space" />
        {position && (
          <button type="button" className="kit-button" onClick={() => setCurrent(position.precedente)}>
            {translate('guide.precedent')}
          </button>
        )}
        {/* One button that reads on: "Suivant" while a section follows, else "Commencer", which closes the guide.
            Being one element, it keeps the focus when its text changes on the last section. */}
        <button
          type="button"
          className="kit-button kit-button-primary"
          data-autofocus
          onClick={() => (forward ? choose(forward) : onClose())}
        >
          {forward ? translate('guide.suivant') : translate('guide.commencer')}
        </button>
      </div>
    </Modal>
  );
}
