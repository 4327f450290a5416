// Front-end of the shell's updater service. The settings load this module on demand, the first time the user
// checks, so it stays out of the interface's main script.
import { shellClient, type ShellClient } from './shell-bridge.ts';

/** A newer release the updater offers; its handle lives in the shell until `close`. */
export interface OfferedUpdate {
  readonly version: string;
  readonly currentVersion: string;
  readonly date: string;
  readonly body: string;
  /** The release manifest's entry as the shell read it. */
  readonly rawJson: unknown;
  download(): Promise<void>;
  install(): Promise<void>;
  downloadAndInstall(): Promise<void>;
  close(): Promise<void>;
}

/** Asks the updater whether a newer release exists: the offered update, or null when this is the latest. */
export async function check(client: ShellClient = shellClient()): Promise<OfferedUpdate | null> {
  const found = await client.call('updater.check');
  if (!found) return null;
  const { rid } = found;
  return {
    version: found.version,
    currentVersion: found.currentVersion,
    date: found.date,
    body: found.body,
    rawJson: found.rawJson,
    download: async () => void (await client.call('updater.download', { rid })),
    install: async () => void (await client.call('updater.install', { rid })),
    downloadAndInstall: async () => void (await client.call('updater.download_and_install', { rid })),
    close: async () => void (await client.call('resources.close', { rid })),
  };
}
