// What the page does with the native side's events and the window's file drops.
import type { AppStore } from '../state';
import type { NativeBridge } from '../native/nativeBridge';
import type { FileDropPayload } from '../shell';
import type { LoadFile } from './loadFile';
import { lastPathPiece } from '../view/paths';
import { errorWords } from './loadFile';
import { isMarkdownPath } from './markdownPath';

export interface NativeEventDeps {
  state(): AppStore;
  native: Pick<NativeBridge, 'readFile'>;
  loadFile: LoadFile;
  /** Tells the reader why a dropped file did not open. */
  showMessage?: (text: string) => void;
}

/**
 * What the reader is told when the shown file could not be read again: that it is gone (the
 * watcher takes it up again when it returns), or why it cannot be shown now. The tab keeps the
 * text it had either way.
 */
export function reloadFailedMessage(path: string, error: unknown): string {
  const name = lastPathPiece(path) || path;
  const reason = errorWords(error);
  if (reason.startsWith('path does not exist')) return `${name} is gone from its folder; the last text read stays shown`;
  return `Could not reload ${name}: ${reason}; the last text read stays shown`;
}

/**
 * "file-changed": re-reads the active tab's file. A save often comes as several events (truncate,
 * then write), and reads may answer late, so at most one read of a file is in flight: an event that
 * arrives meanwhile makes that read's answer stale (it may hold the file as it was before the
 * event), so the answer is dropped and one more read follows. The newest event thus always ends
 * with a read made after it, and a burst of events costs one read beyond the one already running.
 * The text lands only in the tab it was read for: when another tab has become active meanwhile, it
 * is dropped (that tab's next activation does not read either, so its text stays as it was until
 * the file changes again while it is shown). Answers true when the tab it was called for now holds
 * the text read; false when that is not known (the read failed, was dropped or was another
 * call's).
 */
export function createFileReloader({ state, native, showMessage }: Pick<NativeEventDeps, 'state' | 'native' | 'showMessage'>) {
  // Per path with a read in flight: the newest event for it and the tab that was active then.
  const newestEvent = new Map<string, { tabId: string }>();

  return async function reloadChangedFile(payload: unknown): Promise<boolean> {
    const s = state();
    const tab = s.tabs.find((t) => t.id === s.activeTabId);
    if (!tab || payload !== tab.path) return false;
    const path = tab.path;
    const readInFlight = newestEvent.has(path);
    newestEvent.set(path, { tabId: tab.id });
    if (readInFlight) return false;
    try {
      for (;;) {
        const event = newestEvent.get(path)!;
        let text: string;
        try {
          text = await native.readFile(path);
        } catch (error) {
          if (newestEvent.get(path) !== event) continue;
          console.error('Failed to reload file', error);
          showMessage?.(reloadFailedMessage(path, error));
          return false;
        }
        if (newestEvent.get(path) !== event) continue;
        // The same text again (a save without changes, a tab shown again) renders nothing anew.
        const now = state();
        if (now.activeTabId !== event.tabId) return false;
        if (now.rawMarkdown !== text) now.updateActiveTab({ rawMarkdown: text });
        return true;
      }
    } finally {
      newestEvent.delete(path);
    }
  };
}

/** "file-association-open": a later launch's file, used exactly as received. */
export function openAssociatedFile(payload: unknown, { loadFile }: NativeEventDeps): void {
  if (typeof payload === 'string' && payload !== '' && isMarkdownPath(payload)) void loadFile(payload);
}

/** A drop opens its first path when that is a Markdown file; the other paths never count. */
export function openDroppedFile(drop: FileDropPayload, { loadFile, showMessage }: NativeEventDeps): void {
  if (drop.type !== 'drop') return;
  const first = drop.paths?.[0];
  if (typeof first !== 'string' || first === '') return;
  if (isMarkdownPath(first)) void loadFile(first);
  else showMessage?.(`${lastPathPiece(first) || first} is not a Markdown file`);
}
