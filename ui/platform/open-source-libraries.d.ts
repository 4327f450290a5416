// Generated at build time from the installed packages (scripts/licence-notices.ts).
declare module 'virtual:open-source-libraries' {
  export const openSourceLibraries: readonly { readonly name: string; readonly version: string; readonly licence: string }[];
  /** Address of the licence notices file served with the interface. */
  export const licenceNoticesPath: string;
}
