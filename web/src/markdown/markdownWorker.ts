// The worker that processes the page's documents: the whole Markdown chain (parser, highlighting,
// math) is loaded here and nowhere else, and a long document never holds up the window. Several
// of them share the parts of a long document.
import { loadKatex } from './katexTransform';
import { renderMarkdown } from './markdownProcessor';
import { renderPart } from './partRenderer';
import { serveRenders, workerName, type RenderPort } from './renderPort';

serveRenders(self as unknown as RenderPort, renderMarkdown, renderPart);

// The first worker waits for the page to read its first document: it loads KaTeX meanwhile, so that
// a document with math is not held up by that after its parse. The others are started for the
// parts of a long document, which they take at once; they load it only for a part with math.
if ((self as unknown as { name?: string }).name === workerName(0)) void loadKatex().catch(() => undefined);
