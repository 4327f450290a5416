// Catches a failure while drawing the screens below it, writes it to the console and the error journal, and shows
// a full-window notice with a way back and the journal download, never a blank window.
import { Component, createRef, type ErrorInfo, type ReactNode } from 'react';
import { recordError } from '../../core/error-journal.ts';
import { translate } from '../../i18n/index.ts';
import { downloadJournal as downloadPlatformJournal } from '../../platform/journal-download.ts';
import './root.css';

export interface ErrorBoundaryProps {
  children?: ReactNode;
  /** Called by "← Retour aux dossiers" after the error is cleared (the workspace's closes the record). */
  onReset?: () => void;
  downloadJournal?: () => void;
}

interface ErrorBoundaryState {
  error: unknown;
  failed: boolean;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

export class ErrorBoundary extends Component<ErrorBoundaryProps, ErrorBoundaryState> {
  override state: ErrorBoundaryState = { error: null, failed: false };
  private readonly heading = createRef<HTMLHeadingElement>();

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    const componentStack = info.componentStack ?? '';
    console.error('Erreur de rendu :', error, componentStack);
    const stack = error instanceof Error && typeof error.stack === 'string' ? error.stack : '';
    recordError({ type: 'rendu', message: messageOf(error), pile: `${stack}\n${componentStack}` });
  }

  override componentDidUpdate(_props: ErrorBoundaryProps, previous: ErrorBoundaryState): void {
    // Focus would otherwise stay on an element that no longer exists, i.e. on the page body.
    if (this.state.failed && !previous.failed) this.heading.current?.focus();
  }

  override componentDidMount(): void {
    if (this.state.failed) this.heading.current?.focus();
  }

  private readonly reset = () => {
    this.setState({ error: null, failed: false });
    this.props.onReset?.();
  };

  private readonly download = () => {
    try {
      (this.props.downloadJournal ?? downloadPlatformJournal)();
    } catch (error) {
      console.error('Téléchargement du journal impossible :', error);
    }
  };

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <main className="root-error">
        <h1 ref={this.heading} tabIndex={-1}>
          {translate('erreur.titre')}
        </h1>
        <p>{translate('erreur.corps')}</p>
        <pre className="root-error-message">{messageOf(this.state.error)}</pre>
        <div className="root-error-buttons">
          <button type="button" className="kit-button kit-button-primary" onClick={this.reset}>
            {translate('erreur.retour')}
          </button>
          <button type="button" className="kit-button" onClick={this.download}>
            {translate('erreur.journal')}
          </button>
        </div>
      </main>
    );
  }
}
