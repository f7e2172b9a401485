// What the document's context menu does. Each action reads the store when it runs and reports
// its outcome through the status message.
import { errorWords } from '../app/loadFile';
import { nativeBridge } from '../native/nativeBridge';
import { useAppStore } from '../state';
import { lastPathPiece } from '../view/paths';

type ShowToast = (text: string) => void;

export function writeClipboardText(text: string): Promise<void> {
  // Without a clipboard the write fails like any other, so the caller reports it.
  return navigator.clipboard ? navigator.clipboard.writeText(text) : Promise.reject(new Error('no clipboard'));
}

export async function copyText(text: string, showToast: ShowToast): Promise<void> {
  try {
    await writeClipboardText(text);
    showToast('Copied');
  } catch {
    showToast('Could not copy selection');
  }
}

/** Reads the shown file again; the text is dropped when another tab became active meanwhile. */
export async function refreshDocument(showToast: ShowToast): Promise<void> {
  const { currentFile, activeTabId } = useAppStore.getState();
  if (currentFile === null) return;
  try {
    const text = await nativeBridge.readFile(currentFile);
    const now = useAppStore.getState();
    if (now.activeTabId !== activeTabId || now.currentFile !== currentFile) return;
    now.updateActiveTab({ rawMarkdown: text });
    showToast('Document refreshed');
  } catch (failure) {
    console.error('Failed to refresh document', failure);
    showToast(`Could not refresh document: ${errorWords(failure)}`);
  }
}

export function suggestedSaveName(currentFile: string | null): string {
  return (currentFile !== null && lastPathPiece(currentFile)) || 'document.md';
}

export async function saveAsMarkdown(showToast: ShowToast): Promise<void> {
  const { currentFile, rawMarkdown } = useAppStore.getState();
  try {
    const saved = await nativeBridge.saveMarkdownDialog(suggestedSaveName(currentFile), rawMarkdown);
    if (saved) showToast(`Saved: ${lastPathPiece(saved.path)}`);
  } catch (failure) {
    console.error('Failed to save markdown', failure);
    showToast('Could not save Markdown');
  }
}
