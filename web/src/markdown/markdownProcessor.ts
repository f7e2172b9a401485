// The one Markdown processor of the page, built once and frozen. Parser extensions act while the
// text is parsed; our transforms then run in the order they are added.
import rehypeHighlight from 'rehype-highlight';
import rehypeStringify from 'rehype-stringify';
import remarkFrontmatter from 'remark-frontmatter';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import remarkParse from 'remark-parse';
import remarkRehype from 'remark-rehype';
import { unified } from 'unified';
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

/** Processes one document; the headings are those of this run only. */
export async function renderMarkdown(text: string): Promise<RenderedMarkdown> {
  const file = await markdownProcessor.process(text);
  return { html: String(file), headings: file.data.headings ?? [] };
}
