// Work on the shown document element, run by the document view after each change of its HTML.
import { convertFileSrc } from '../shell';
import { toLocalPath } from './resolve';
import { isExternalUrl, isFileReference, safeDecodeUri, stripQueryAndFragment } from './rules';

export const FILE_REFERENCE_CLASS = 'file-reference';
const FILE_REFERENCE_TITLE = 'Open file or folder';

export function markFileReferences(root: Element): void {
  for (const code of root.querySelectorAll('code')) {
    if (code.closest('pre')) continue;
    if (isFileReference((code.textContent ?? '').trim())) {
      code.classList.add(FILE_REFERENCE_CLASS);
      code.setAttribute('title', FILE_REFERENCE_TITLE);
    } else {
      code.classList.remove(FILE_REFERENCE_CLASS);
      code.removeAttribute('title');
    }
  }
}

/**
 * Points local images at the shell's local-file address of their resolved path. The images are
 * converted side by side; the returned promise settles once all of them have been handled.
 */
export async function convertImageSources(root: Element, currentFile: string | null): Promise<void> {
  const convert = async (img: HTMLImageElement) => {
    const src = img.getAttribute('src');
    if (!src || isExternalUrl(src)) return;
    try {
      const path = await toLocalPath(safeDecodeUri(stripQueryAndFragment(src)), currentFile);
      img.setAttribute('src', convertFileSrc(path));
    } catch {
      console.warn('Could not convert image src', src);
    }
  };
  await Promise.all(Array.from(root.querySelectorAll('img'), convert));
}
