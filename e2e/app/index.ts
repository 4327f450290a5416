// The page-object layer shared by the Chromium and shell journeys. Each area adds its verbs in e2e/app/<area>.ts.
export * from './driver.ts';
export * from './hosts.ts';
export * from './root.ts';
export { seriousViolations, type AxeFinding } from './axe.ts';
export { PlaywrightDriver } from './playwright-driver.ts';
export { ShellDriver } from './shell-driver.ts';
export * from './help.ts';
