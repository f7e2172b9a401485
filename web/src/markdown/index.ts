export { markdownProcessor, renderMarkdown, PLAIN_TEXT_LANGUAGES } from './markdownProcessor';
export type { RenderedMarkdown } from './markdownProcessor';
export { documentRenderer } from './documentRenderer';
export { escapeFrontMatterHtml, frontMatterValueHtml } from './frontMatterTransform';
export { WIKI_LINK_PREFIX } from './wikiLinkTransform';
export { CALLOUT_TYPES } from './calloutTransform';
