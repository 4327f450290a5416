// The providers every screen is drawn inside: services, lock hooks, the message box, the confirmation dialog, the
// password prompt and the status region. The root and the component tests use this same frame. (A language change
// draws the root again, see Root.tsx; memoised screens call useLocaleRender themselves.)
import type { ReactNode } from 'react';
import { ConfirmProvider } from '../kit/ConfirmDialog.tsx';
import { MessageBoxProvider, type ShowMessage } from '../kit/MessageBox.tsx';
import { PasswordPromptProvider } from '../kit/PasswordPrompt.tsx';
import { StatusRegion } from '../kit/StatusRegion.tsx';
import { LockHooksProvider, type LockHooks } from './lock-hooks.ts';
import { ServicesProvider, type AppServices } from './services.ts';

export interface AppFrameProps {
  services: AppServices;
  lockHooks: LockHooks;
  /** Receives the message box's function, for code outside React (the storage file host's `alert`). */
  connectMessageBox?: (show: ShowMessage | null) => void;
  children?: ReactNode;
}

export function AppFrame({ services, lockHooks, connectMessageBox, children }: AppFrameProps) {
  return (
    <ServicesProvider services={services}>
      <LockHooksProvider hooks={lockHooks}>
        <StatusRegion>
          <MessageBoxProvider connect={connectMessageBox}>
            <ConfirmProvider>
              <PasswordPromptProvider>{children}</PasswordPromptProvider>
            </ConfirmProvider>
          </MessageBoxProvider>
        </StatusRegion>
      </LockHooksProvider>
    </ServicesProvider>
  );
}
