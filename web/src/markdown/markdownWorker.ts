// The worker that processes the page's documents: the whole Markdown chain (parser, highlighting,
// math) is loaded here and nowhere else, and a long document never holds up the window.
import { renderMarkdown } from './markdownProcessor';
import { serveRenders, type RenderPort } from './renderPort';

serveRenders(self as unknown as RenderPort, renderMarkdown);
