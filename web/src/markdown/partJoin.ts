// Joins the parts of a document processed side by side into what the whole document gives, or
// tells that they cannot be joined: a part's last block reached into the blank lines after it (a
// fence or raw HTML still open, so the next part would have begun inside it), or the definitions a
// part was given are not those that the other parts hold.
import type { HeadingEntry } from '../state/appStore';
import { createHeadingIds } from './headingIds';
import type { RenderedMarkdown } from './markdownProcessor';
import type { PartPlan, PartResult } from './partPlan';

const same = (a: string[], b: string[]) => a.length === b.length && a.every((x, i) => x === b[i]);

function definitionsAgree(results: PartResult[]): boolean {
  const own = results.map((r) => r.definitions.own);
  return results.every(
    ({ definitions }, k) => same(definitions.before, own.slice(0, k).flat()) && same(definitions.after, own.slice(k + 1).flat()),
  );
}

/** The joined document, or null when it must be processed whole. */
export function joinParts(plan: PartPlan, results: PartResult[]): RenderedMarkdown | null {
  if (results.length !== plan.jobs.length || !results.every((r) => r.closed) || !definitionsAgree(results)) return null;
  // Ids are unique across the whole document, so they are given here, in document order.
  const nextId = createHeadingIds();
  const placeholder = new RegExp(`${plan.idPlaceholder}(\\d+)`, 'g');
  const headings: HeadingEntry[] = [];
  const pieces: string[] = [];
  for (const result of results) {
    const ids = result.headings.map((h) => nextId(h.text));
    result.headings.forEach((h, i) => headings.push({ level: h.level, text: h.text, id: ids[i] }));
    let expected = 0;
    let intact = true;
    const html = result.html.replace(placeholder, (found, number: string) => {
      if (Number(number) !== expected) intact = false;
      return ids[expected++] ?? found;
    });
    if (!intact || expected !== ids.length) return null;
    if (result.blocks > 0) pieces.push(html);
  }
  return { html: pieces.join('\n'), headings };
}
