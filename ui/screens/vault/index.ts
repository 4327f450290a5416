export { LockScreen, MIN_PASSPHRASE, UNLOCK_CLICK_MARK, type LockScreenProps } from './LockScreen.tsx';
export { SetupPortal, type SetupPortalProps } from './SetupPortal.tsx';
