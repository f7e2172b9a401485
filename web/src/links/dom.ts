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

// The local-file address of each image source already converted, by document: new content gets
// them before it is inserted, so a shown image is neither requested again at its written address
// nor reset and converted again when the content is replaced.
const convertedSources = new Map<string, string>();
const sourceKey = (currentFile: string | null, src: string) => `${currentFile ?? ''}\u0000${src}`;
// Images that hold the converted address of their written source, with the document it was for.
const convertedFor = new WeakMap<HTMLImageElement, string | null>();

/** Gives the images in `root` the addresses already converted for their sources in this document. */
export function applyConvertedSources(root: ParentNode, currentFile: string | null): void {
  for (const img of root.querySelectorAll('img')) {
    const src = img.getAttribute('src');
    const address = src === null ? undefined : convertedSources.get(sourceKey(currentFile, src));
    if (address === undefined) continue;
    img.setAttribute('src', address);
    convertedFor.set(img, currentFile);
  }
}

/**
 * Points local images at the shell's local-file address of their resolved path. The images are
 * converted side by side; the returned promise settles once all of them have been handled.
 */
export async function convertImageSources(root: Element, currentFile: string | null): Promise<void> {
  const convert = async (img: HTMLImageElement) => {
    if (convertedFor.has(img) && convertedFor.get(img) === currentFile) return;
    const src = img.getAttribute('src');
    if (!src || isExternalUrl(src)) return;
    try {
      const path = await toLocalPath(safeDecodeUri(stripQueryAndFragment(src)), currentFile);
      const address = convertFileSrc(path);
      img.setAttribute('src', address);
      convertedSources.set(sourceKey(currentFile, src), address);
      convertedFor.set(img, currentFile);
    } catch {
      console.warn('Could not convert image src', src);
    }
  };
  await Promise.all(Array.from(root.querySelectorAll('img'), convert));
}
