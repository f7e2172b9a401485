// Processes one part of a long document in a worker, with the page's one processor, and reports
// what the join needs to tell whether the part came out as it does inside the whole document.
import type { Element, Root as HastRoot, RootContent as HastContent } from 'hast';
import type { Root } from 'mdast';
import type { Position } from 'unist';
import { visit } from 'unist-util-visit';
import type { VFile } from 'vfile';
import { markdownProcessor } from './markdownProcessor';
import type { PartJob, PartResult } from './partPlan';

const HEADING = /^h[1-6]$/;

/** Where the last line of `text` that is not blank ends. */
export function endOfContent(text: string): number {
  let end = text.length;
  for (;;) {
    let start = end;
    while (start > 0 && (text[start - 1] === ' ' || text[start - 1] === '\t')) start -= 1;
    if (start === 0) return 0;
    if (text[start - 1] !== '\n' && text[start - 1] !== '\r') return end;
    end = start - 1;
    if (text[end] === '\n' && text[end - 1] === '\r') end -= 1;
  }
}

type Region = 'before' | 'own' | 'after';

function runTransforms(tree: Root, value: string): Promise<{ tree: HastRoot; file: VFile }> {
  return new Promise((resolve, reject) => {
    markdownProcessor.run(tree, value, (error, result, file) => {
      if (error || !result || !file) reject(error ?? new Error('part: the transforms gave no tree'));
      else resolve({ tree: result as HastRoot, file });
    });
  });
}

/** Gives the headings of the HTML tree, in document order, the placeholder ids. */
function placeHeadingIds(tree: HastRoot, placeholder: string): number {
  let count = 0;
  const walk = (nodes: HastContent[]) => {
    for (const node of nodes) {
      if (node.type !== 'element') continue;
      if (HEADING.test(node.tagName)) (node as Element).properties.id = `${placeholder}${count++}`;
      walk(node.children as HastContent[]);
    }
  };
  walk(tree.children);
  return count;
}

export async function renderPart(job: PartJob): Promise<PartResult> {
  const value = job.before + job.text + job.after;
  const ownStart = job.before.length;
  const ownEnd = ownStart + job.text.length;
  const contentEnd = ownStart + endOfContent(job.text);
  const regionOf = (offset: number): Region => (offset < ownStart ? 'before' : offset < ownEnd ? 'own' : 'after');

  const tree = markdownProcessor.parse(value);
  const definitions: PartResult['definitions'] = { before: [], own: [], after: [] };
  visit(tree, 'definition', (node) => {
    definitions[regionOf(node.position!.start.offset!)].push(JSON.stringify([node.label, node.identifier, node.url, node.title]));
  });
  let closed = true;
  // The other parts' lines are here only for their definitions, which make no HTML of their own.
  tree.children = tree.children.filter((node) => {
    // Every node the parser makes has a position; only our transforms, which have not run yet, make others.
    const { start, end } = (node as { position: Position }).position;
    const region = regionOf(start.offset!);
    const limit = region === 'before' ? ownStart : region === 'own' ? contentEnd : value.length;
    if (end.offset! > limit) closed = false;
    return region === 'own' || node.type === 'definition';
  });

  const { tree: hast, file } = await runTransforms(tree, value);
  const headings = file.data.headings ?? [];
  if (placeHeadingIds(hast, job.idPlaceholder) !== headings.length)
    throw new Error('part: the HTML does not hold one heading element per heading');
  const html = String(markdownProcessor.stringify(hast, file));
  return {
    html,
    blocks: hast.children.length,
    headings: headings.map((h, i) => ({ level: h.level, text: h.text, id: `${job.idPlaceholder}${i}` })),
    definitions,
    closed,
  };
}
