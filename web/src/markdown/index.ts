// What the page's main thread may import: the processor itself and the transforms live in the
// worker's chunk (markdownWorker.ts) and are imported from their own files where needed.
export type { RenderedMarkdown } from './markdownProcessor';
export { useDocumentRenderer } from './documentRenderer';
export { startMarkdownWorker } from './backgroundRenderer';
