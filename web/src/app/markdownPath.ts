// The page's form of the native Markdown-name rule: the lower-cased path ends in .md, .mdx or
// .markdown. Lower-casing first (rather than a case-insensitive pattern) follows the native side,
// which lower-cases the whole name before it compares.
const MARKDOWN_ENDING = /\.(md|mdx|markdown)$/;

export function isMarkdownPath(path: string): boolean {
  return MARKDOWN_ENDING.test(path.toLowerCase());
}
