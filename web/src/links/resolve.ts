// Where a local target leads: candidate paths from the shown document's folder up to the root,
// probed one after another, then a bounded search by name. Nothing is cached between clicks.
import { nativeBridge } from '../native/nativeBridge';
import { path } from '../shell';
import {
  HAS_EXTENSION_LOCAL,
  MARKDOWN_NAME,
  fileUrlToPath,
  isAbsolutePath,
  isBareName,
  isFileUrl,
  safeDecodeUri,
  stripQueryAndFragment,
} from './rules';
import { scrollToAnchorWhenShown, splitFragment } from './anchorAfterOpen';

export const SEARCH_ROOT_LIMIT = 4;

/** What the document view lends to the handlers: its document, its tab opener and its status line. */
export interface LinkContext {
  currentFile: string | null;
  loadFile: (path: string) => unknown;
  showToast: (text: string) => void;
}

export async function toLocalPath(src: string, currentFile: string | null): Promise<string> {
  if (isFileUrl(src)) return fileUrlToPath(src);
  if (isAbsolutePath(src) || currentFile === null) return src;
  return path.resolve(await path.dirname(currentFile), src);
}

// Walks from the document's folder towards the root, visiting each folder once. A failed parent
// query above the first one only ends the walk; so does a parent that does not move.
async function walkUp(currentFile: string, visit: (folder: string) => Promise<boolean> | boolean): Promise<void> {
  let folder = await path.dirname(currentFile);
  for (;;) {
    if (!(await visit(folder))) return;
    let parent: string;
    try {
      parent = await path.dirname(folder);
    } catch {
      return;
    }
    if (parent === folder) return;
    folder = parent;
  }
}

export async function candidatePaths(target: string, currentFile: string | null): Promise<string[]> {
  if (isFileUrl(target)) return [fileUrlToPath(target)];
  if (isAbsolutePath(target) || currentFile === null) return [target];
  const list: string[] = [];
  await walkUp(currentFile, async (folder) => {
    const candidate = await path.resolve(folder, target);
    if (!list.includes(candidate)) list.push(candidate);
    return true;
  });
  return list;
}

export async function ancestorDirs(currentFile: string | null, limit: number = SEARCH_ROOT_LIMIT): Promise<string[]> {
  const dirs: string[] = [];
  if (currentFile === null || limit <= 0) return dirs;
  await walkUp(currentFile, (folder) => {
    dirs.push(folder);
    return dirs.length < limit;
  });
  return dirs;
}

export async function resolveTarget(target: string, currentFile: string | null): Promise<string | null> {
  for (const candidate of await candidatePaths(target, currentFile)) {
    if (await nativeBridge.pathExists(candidate)) return candidate;
  }
  if (currentFile !== null && isBareName(target)) {
    const roots = await ancestorDirs(currentFile, SEARCH_ROOT_LIMIT);
    const found = await nativeBridge.findPathByName(roots, target);
    if (found) return found;
  }
  return null;
}

/** Opens a local link or file reference: Markdown in a tab, anything else with its program. */
export async function openLocalTarget(target: string, ctx: LinkContext): Promise<void> {
  const name = safeDecodeUri(stripQueryAndFragment(target.trim()));
  const fragment = splitFragment(target.trim())[1];
  const tries = HAS_EXTENSION_LOCAL.test(name) ? [name] : [`${name}.md`, name];
  for (const attempt of tries) {
    const found = await resolveTarget(attempt, ctx.currentFile);
    if (found === null) continue;
    if (MARKDOWN_NAME.test(attempt)) {
      const opened = Promise.resolve(ctx.loadFile(found));
      void opened.then(() => scrollToAnchorWhenShown(found, fragment));
    } else {
      await nativeBridge.openLocalPath(found);
    }
    return;
  }
  ctx.showToast(`File not found: ${name}`);
}
