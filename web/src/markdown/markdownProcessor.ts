// The one Markdown processor of the page, built once and frozen. Parser extensions act while the
// text is parsed; our transforms then run in the order they are added.
import type { Root as HastRoot } from 'hast';
import type { Root as MdastRoot } from 'mdast';
import type { VFile } from 'vfile';
import rehypeHighlight from 'rehype-highlight';
import rehypeStringify from 'rehype-stringify';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { type Processor, unified } from 'unified';
import type { HeadingEntry } from '../state/appStore';
import { calloutTransform } from './calloutTransform';
import { frontMatterTransform } from './frontMatterTransform';
import { headingIdTransform } from './headingIdTransform';
import { katexTransform } from './katexTransform';
import { wikiLinkTransform } from './wikiLinkTransform';

/** Diagram and chart sources must reach the page unhighlighted, as the diagram renderer reads them. */
export const PLAIN_TEXT_LANGUAGES = ['mermaid', 'vega-lite', 'vega'];

export const markdownProcessor = unified()
  .use(remarkParse)
  .use(remarkFrontmatter, ['yaml'])
  .use(frontMatterTransform)
  .use(remarkGfm)
  .use(remarkMath)
  .use(wikiLinkTransform)
  .use(calloutTransform)
  .use(headingIdTransform)
  .use(remarkRehype, { allowDangerousHtml: true })
  .use(rehypeHighlight, { plainText: PLAIN_TEXT_LANGUAGES })
  .use(katexTransform)
  .use(rehypeStringify, { allowDangerousHtml: true })
  .freeze();

export interface RenderedMarkdown {
  html: string;
  headings: HeadingEntry[];
}

/**
 * Processes one document; the headings are those of this run only. Every failure rejects, naming
 * the step: the HTML is written outside the transforms' callbacks, so that an exception there (a
 * document nested deeper than the writer's recursion holds) cannot escape the promise.
 */
export function renderMarkdown(text: string): Promise<RenderedMarkdown> {
  return renderWith(markdownProcessor, text);
}

/** The steps of a processor that writes HTML, one after the other; see renderMarkdown. */
export async function renderWith(processor: HtmlProcessor, text: string): Promise<RenderedMarkdown> {
  const tree = step('Parsing the Markdown', () => processor.parse(text));
  const { hast, file } = await new Promise<TransformedDocument>((resolve, reject) => {
    try {
      processor.run(tree, text, (error, result, file) => {
        if (error || !result || !file) reject(stepError('Transforming the document', error));
        else resolve({ hast: result as HastRoot, file });
      });
    } catch (cause) {
      reject(stepError('Transforming the document', cause));
    }
  });
  const html = step('Writing the HTML', () => String(processor.stringify(hast, file)));
  return { html, headings: file.data.headings ?? [] };
}

type HtmlProcessor = Processor<MdastRoot, MdastRoot, HastRoot, HastRoot, string>;
type TransformedDocument = { hast: HastRoot; file: VFile };

function step<T>(name: string, run: () => T): T {
  try {
    return run();
  } catch (cause) {
    throw stepError(name, cause);
  }
}

function stepError(name: string, cause: unknown): Error {
  const reason = cause instanceof Error ? cause.message : String(cause);
  return new Error(`${name} failed: ${reason}`, { cause });
}
