// The worker that processes the page's documents: the whole Markdown chain (parser, highlighting,
// math) is loaded here and nowhere else, and a long document never holds up the window. Several
// of them share the parts of a long document.
import { renderMarkdown } from './markdownProcessor';
import { renderPart } from './partRenderer';
import { serveRenders, type RenderPort } from './renderPort';

serveRenders(self as unknown as RenderPort, renderMarkdown, renderPart);
