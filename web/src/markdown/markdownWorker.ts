// The worker that processes the page's documents: the whole Markdown chain (parser, highlighting,
// math) is loaded here and nowhere else, and a long document never holds up the window. Several
// of them share the parts of a long document.
import { loadKatex } from './katexTransform';
import { renderMarkdown } from './markdownProcessor';
import { renderPart } from './partRenderer';
import { serveRenders, workerName, type RenderPort } from './renderPort';

// KaTeX is almost half of the chain. A text that may hold formulas (every formula has a dollar
// sign, or stands in a math block, which the transform finds after the parse) has it loading
// while it is parsed; others never wait for it: its loading in the middle of a part without
// formulas doubled that part's time.
const loadKatexFor = (text: string) => {
  if (text.includes('$')) void loadKatex().catch(() => undefined);
};

serveRenders(
  self as unknown as RenderPort,
  (text) => (loadKatexFor(text), renderMarkdown(text)),
  (job) => (loadKatexFor(job.text), renderPart(job)),
);

// The first worker, started with the page, runs the chain once over a short text with the common
// blocks while the page reads its first document: the first run of each step compiles it, which
// would otherwise fall on that document. The others are started for the parts of a long
// document, which they take at once.
const WARM_UP = [
  '# Title\n\nSome *emphasis*, **strong**, `code`, a [link](https://example.org) and <https://example.org>.\n',
  '- item\n- [ ] task\n\n1. first\n2. second\n\n> quoted [[Note]]\n\n> [!note]\n> callout\n',
  '| a | b |\n|---|:-:|\n| 1 | ~~2~~ |\n\n```js\nconst x = 1;\n```\n\n![image](a.png) [ref]\n\n[ref]: /r\n',
].join('\n');
if ((self as unknown as { name?: string }).name === workerName(0))
  void renderPart({ before: '', text: WARM_UP, after: '', idPlaceholder: 'h0x' }).catch(() => undefined);
