// The one spelling of a path that the tabs and the recent list hold: absolute, with "." and ".."
// taken out and repeated separators joined, so that every spelling of a file opens one tab.
// Purely lexical (a symlink is not followed); Windows paths keep their backslashes and drive.

interface PathRoot {
  /** What precedes the first piece: "/", "C:\" or "\\server\share\". */
  root: string;
  rest: string;
  separator: '/' | '\\';
}

const DRIVE = /^[A-Za-z]:[\\/]/;
const UNC = /^[\\/]{2}([^\\/]+)[\\/]+([^\\/]+)(?:[\\/]+|$)/;

function splitRoot(path: string): PathRoot | null {
  const unc = UNC.exec(path);
  if (unc && path.startsWith('\\\\')) {
    return { root: `\\\\${unc[1]}\\${unc[2]}\\`, rest: path.slice(unc[0].length), separator: '\\' };
  }
  if (DRIVE.test(path)) return { root: `${path[0]}:\\`, rest: path.slice(3), separator: '\\' };
  if (path.startsWith('/')) return { root: '/', rest: path.slice(1), separator: '/' };
  return null;
}

/** True for a path that names its root: "/…", "C:\…", "C:/…" or "\\server\share\…". */
export function isAbsolutePath(path: string): boolean {
  return splitRoot(path) !== null;
}

/**
 * The lexically normal form of an absolute path, or null for a relative one (the page cannot know
 * the folder it was relative to). ".." at the root stays at the root; a trailing separator goes.
 */
export function normalPath(path: string): string | null {
  const split = splitRoot(path);
  if (split === null) return null;
  const pieces: string[] = [];
  const pattern = split.separator === '\\' ? /[\\/]+/ : /\/+/;
  for (const piece of split.rest.split(pattern)) {
    if (piece === '' || piece === '.') continue;
    if (piece === '..') pieces.pop();
    else pieces.push(piece);
  }
  return split.root + pieces.join(split.separator);
}
