// YAML front matter becomes a properties panel: one row per key of a mapping, or the YAML text as
// it was written when it is not a mapping or does not parse.
import { load } from 'js-yaml';
import type { Root } from 'mdast';

export function escapeFrontMatterHtml(text: string): string {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

function isMapping(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) && !(value instanceof Date);
}

const empty = (mark: string) => `<span class="frontmatter-empty">${mark}</span>`;

export function frontMatterValueHtml(value: unknown): string {
  if (value === null || value === undefined) return empty('—');
  if (value instanceof Date) {
    const iso = value.toISOString();
    return escapeFrontMatterHtml(iso.endsWith('T00:00:00.000Z') ? iso.slice(0, 10) : iso);
  }
  if (Array.isArray(value)) {
    if (value.length === 0) return empty('[]');
    const tags = value.map((item) => `<span class="frontmatter-tag">${escapeFrontMatterHtml(String(item))}</span>`);
    return `<div class="frontmatter-tags">${tags.join('')}</div>`;
  }
  if (isMapping(value)) {
    const entries = Object.entries(value);
    if (entries.length === 0) return empty('{}');
    const items = entries.map(([k, v]) => `<dt>${escapeFrontMatterHtml(k)}</dt><dd>${frontMatterValueHtml(v)}</dd>`);
    return `<dl class="frontmatter-nested">${items.join('')}</dl>`;
  }
  return escapeFrontMatterHtml(String(value));
}

function panelContent(yaml: string): string {
  let parsed: unknown;
  try {
    parsed = load(yaml);
  } catch {
    parsed = undefined;
  }
  if (!isMapping(parsed)) return `<pre class="frontmatter-raw">${escapeFrontMatterHtml(yaml)}</pre>`;
  return Object.entries(parsed)
    .map(
      ([key, value]) =>
        `<div class="frontmatter-row"><div class="frontmatter-key">${escapeFrontMatterHtml(key)}</div>` +
        `<div class="frontmatter-value">${frontMatterValueHtml(value)}</div></div>`,
    )
    .join('');
}

export function frontMatterTransform() {
  return (tree: Root) => {
    const first = tree.children[0];
    if (first?.type !== 'yaml') return;
    tree.children[0] = {
      type: 'html',
      value: `<aside class="markdown-frontmatter" aria-label="Document properties">${panelContent(first.value)}</aside>`,
    };
  };
}
