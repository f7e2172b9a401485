// The shell's smaller facilities: URL opener, application information, paths, local-file URLs.
import { invoke } from './ipc';

// Opens a mailto, tel, http or https URL with the system's default program; any other is refused.
export function openUrl(url: string): Promise<void> {
  return invoke<void>('opener|open_url', { url });
}

// Application information.
export const app = {
  // The application's version text ("major.minor.patch"), from the native build.
  getVersion: () => invoke<string>('app|version'),
};

// Path operations, carried out by the native side with its platform's rules.
export const path = {
  // The absolute, normalised path of the pieces joined from left to right.
  resolve: (...paths: string[]) => invoke<string>('path|resolve', { paths }),
  // The parent folder of `p`; fails at a root.
  dirname: (p: string) => invoke<string>('path|dirname', { path: p }),
};

// The URL under which the web view loads the local file at the absolute `filePath`.
export function convertFileSrc(filePath: string): string {
  return 'asset://localhost/' + encodeURIComponent(filePath);
}
