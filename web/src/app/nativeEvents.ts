// What the page does with the native side's events and the window's file drops.
import type { AppStore } from '../state';
import type { NativeBridge } from '../native/nativeBridge';
import type { FileDropPayload } from '../shell';
import type { LoadFile } from './loadFile';
import { isMarkdownPath } from './markdownPath';

export interface NativeEventDeps {
  state(): AppStore;
  native: Pick<NativeBridge, 'readFile'>;
  loadFile: LoadFile;
}

/**
 * "file-changed": re-reads the active tab's file. The text lands only in the tab it was read for:
 * when another tab has become active meanwhile, it is dropped (that tab's next activation does not
 * read either, so its text stays as it was until the file changes again while it is shown).
 */
export async function reloadChangedFile(payload: unknown, { state, native }: NativeEventDeps): Promise<void> {
  const s = state();
  const tab = s.tabs.find((t) => t.id === s.activeTabId);
  if (!tab || payload !== tab.path) return;
  try {
    const text = await native.readFile(tab.path);
    if (state().activeTabId !== tab.id) return;
    state().updateActiveTab({ rawMarkdown: text });
  } catch (error) {
    console.error('Failed to reload file', error);
  }
}

/** "file-association-open": a later launch's file, used exactly as received. */
export function openAssociatedFile(payload: unknown, { loadFile }: NativeEventDeps): void {
  if (typeof payload === 'string' && payload !== '' && isMarkdownPath(payload)) void loadFile(payload);
}

/** A drop opens its first path when that is a Markdown file; the other paths never count. */
export function openDroppedFile(drop: FileDropPayload, { loadFile }: NativeEventDeps): void {
  if (drop.type !== 'drop') return;
  const first = drop.paths?.[0];
  if (typeof first === 'string' && isMarkdownPath(first)) void loadFile(first);
}
