// What link resolution needs from the native side and the web-view shell, gathered in one place
// so that tests can stand in for all of it.
import { nativeBridge } from '../native/nativeBridge';

export interface LinkPlatform {
  pathExists(path: string): Promise<boolean>;
  findPathByName(roots: string[], name: string): Promise<string | null>;
  openLocalPath(path: string): Promise<unknown>;
  /** The absolute, normalised path of `target` joined to `folder`. */
  resolvePath(folder: string, target: string): Promise<string>;
  /** The folder holding `path`; rejects at a root. */
  parentPath(path: string): Promise<string>;
  /** An address under which the shell serves the file's bytes to the page. */
  localFileUrl(path: string): string;
  openUrl(url: string): Promise<unknown>;
}

const notYet = (what: string) => () => Promise.reject(`${what} is not available yet`);

export const defaultLinkPlatform: LinkPlatform = {
  pathExists: nativeBridge.pathExists,
  findPathByName: nativeBridge.findPathByName,
  openLocalPath: nativeBridge.openLocalPath,
  resolvePath: notYet('path resolve'),
  parentPath: notYet('path parent'),
  localFileUrl: (path) => path,
  openUrl: notYet('open url'),
};
