// Link, file-reference and image handling of the shown document. The document view installs
// handleDocumentClick, markFileReferences and convertImageSources on its document element.
export {
  MARKDOWN_NAME,
  errorText,
  fileUrlToPath,
  isAbsolutePath,
  isBareName,
  isExternalUrl,
  isFileReference,
  safeDecodeUri,
  stripQueryAndFragment,
} from './rules';
export { SEARCH_ROOT_LIMIT, ancestorDirs, candidatePaths, openLocalTarget, resolveTarget, toLocalPath } from './resolve';
export type { LinkContext } from './resolve';
export { WIKI_PREFIX, handleDocumentClick } from './click';
export { FILE_REFERENCE_CLASS, applyConvertedSources, convertImageSources, markFileReferences } from './dom';
