// The providers every screen is drawn inside: services and lock hooks. The root and the component tests use this
// same frame. (A language change draws the root again, see Root.tsx; memoised screens call useLocaleRender.)
import type { ReactNode } from 'react';
import { LockHooksProvider, type LockHooks } from './lock-hooks.ts';
import { ServicesProvider, type AppServices } from './services.ts';

export interface AppFrameProps {
  services: AppServices;
  lockHooks: LockHooks;
  children?: ReactNode;
}

export function AppFrame({ services, lockHooks, children }: AppFrameProps) {
  return (
    <ServicesProvider services={services}>
      <LockHooksProvider hooks={lockHooks}>
        {children}
      </LockHooksProvider>
    </ServicesProvider>
  );
}
