// Draws a screen for a component test inside the providers the application root gives every screen: services
// (fakes by default), lock hooks, the message box, the confirmation dialog, the status region and the locale.
import { render, type RenderOptions, type RenderResult } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement, ReactNode } from 'react';
import { translate, type TextParams } from '../../i18n/index.ts';
import { AppFrame } from '../root/AppFrame.tsx';
import { LockHooks } from '../root/lock-hooks.ts';
import type { AppServices } from '../root/services.ts';
import { fakeServices, type FakeServices } from './fake-services.ts';

export interface RenderWithServicesOptions extends Omit<RenderOptions, 'wrapper'> {
  services?: AppServices;
  lockHooks?: LockHooks;
}

export interface RenderWithServicesResult<S extends AppServices> extends RenderResult {
  services: S;
  lockHooks: LockHooks;
  user: ReturnType<typeof userEvent.setup>;
}

export function renderWithServices<S extends AppServices = FakeServices>(
  ui: ReactElement,
  options: RenderWithServicesOptions & { services?: S } = {},
): RenderWithServicesResult<S> {
  const services = (options.services ?? fakeServices()) as S;
  const lockHooks = options.lockHooks ?? new LockHooks();
  const user = userEvent.setup();
  const Wrapper = ({ children }: { children?: ReactNode }) => (
    <AppFrame services={services} lockHooks={lockHooks}>
      {children}
    </AppFrame>
  );
  const result = render(ui, { ...options, wrapper: Wrapper });
  return { ...result, services, lockHooks, user };
}

/**
 * A text as the testing library's text queries read the page: it collapses every run of white space, the no-break
 * spaces of French punctuation included, to one plain space, but matches the text it is given as it is.
 */
export function shownText(key: string, params?: TextParams): string {
  return translate(key, params).replace(/\s+/g, ' ');
}
