/** The last piece of a path split at every forward or backward slash (empty after a trailing one). */
export function lastPathPiece(path: string): string {
  return path.split(/[/\\]/).pop() ?? '';
}
