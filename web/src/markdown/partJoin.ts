// Joins the parts of a document processed side by side into what the whole document gives, or
// tells that they cannot be joined: a part's last block reached into the blank lines after it (a
// fence or raw HTML still open, so the next part would have begun inside it), or the definitions a
// part was given are not those that the other parts hold.
import type { HeadingEntry } from '../state/appStore';
import { createHeadingIds } from './headingIds';
import type { RenderedMarkdown } from './markdownProcessor';
import type { PartJob, PartPlan, PartResult } from './partPlan';

const same = (a: string[], b: string[]) => a.length === b.length && a.every((x, i) => x === b[i]);

function definitionsAgree(results: PartResult[]): boolean {
  const own = results.map((r) => r.definitions.own);
  return results.every(
    ({ definitions }, k) => same(definitions.before, own.slice(0, k).flat()) && same(definitions.after, own.slice(k + 1).flat()),
  );
}

/**
 * Ids are unique across the whole document, so they are given here, in document order: the
 * returned function gives each next part its real ids, or null when its HTML does not hold its
 * headings' placeholders in order.
 */
function idGiver(idPlaceholder: string): (result: PartResult, headings: HeadingEntry[]) => string | null {
  const nextId = createHeadingIds();
  const placeholder = new RegExp(`${idPlaceholder}(\\d+)`, 'g');
  return (result, headings) => {
    const ids = result.headings.map((h) => nextId(h.text));
    result.headings.forEach((h, i) => headings.push({ level: h.level, text: h.text, id: ids[i] }));
    let expected = 0;
    let intact = true;
    const html = result.html.replace(placeholder, (found, number: string) => {
      if (Number(number) !== expected) intact = false;
      return ids[expected++] ?? found;
    });
    return intact && expected === ids.length ? html : null;
  };
}

/** The joined document, or null when it must be processed whole. */
export function joinParts(plan: PartPlan, results: PartResult[]): RenderedMarkdown | null {
  if (results.length !== plan.jobs.length || !results.every((r) => r.closed) || !definitionsAgree(results)) return null;
  const giveIds = idGiver(plan.idPlaceholder);
  const headings: HeadingEntry[] = [];
  const pieces: string[] = [];
  for (const result of results) {
    const html = giveIds(result, headings);
    if (html === null) return null;
    if (result.blocks > 0) pieces.push(html);
  }
  return { html: pieces.join('\n'), headings };
}

/** What a leading job gives (partPlan.ts), with the ids the whole document gives its headings. */
export function leadingPart(job: PartJob, result: PartResult): RenderedMarkdown | null {
  if (!result.closed || result.blocks === 0) return null;
  const headings: HeadingEntry[] = [];
  const html = idGiver(job.idPlaceholder)(result, headings);
  return html === null ? null : { html, headings };
}
