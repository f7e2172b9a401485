// KaTeX, with the HTML parser that reads its output, is almost half of the worker's script: it is
// loaded only for a text that has math, so that a worker starts sooner and holds less for all the
// others. The elements looked for are exactly those KaTeX's plugin renders; where there are none
// it would leave the tree as it is.
//
// Each formula is typeset on its own, so that one that fails in a way the plugin does not catch
// (a formula nested deeper than the stack holds) shows its own error in its place, and the rest
// of the document renders.
import type { Element, ElementContent, Root, RootContent } from 'hast';
import { toString } from 'hast-util-to-string';
import type { VFile } from 'vfile';

const MATH_CLASSES = ['language-math', 'math-display', 'math-inline'];

/**
 * Longer formulas are not typeset: KaTeX's HTML grows by about 110 bytes per character of source
 * (10,000 characters give a megabyte), and the page lays a formula out in one piece, however big.
 */
export const MAX_FORMULA_LENGTH = 10_000;

function isMath(node: Root | RootContent): node is Element {
  if (node.type !== 'element') return false;
  const classes = node.properties.className;
  return Array.isArray(classes) && MATH_CLASSES.some((c) => classes.includes(c));
}

function hasMath(node: Root | RootContent): boolean {
  return isMath(node) || ('children' in node && node.children.some(hasMath));
}

type Parent = Root | Element;
interface Formula {
  parent: Parent;
  /** The element that the typeset formula replaces: a math block's `pre`, else the math element. */
  scope: Element;
}

/** Every formula in document order, as KaTeX's plugin finds them (not looking inside one). */
function formulas(node: Parent, grandparent: Parent | null, found: Formula[] = []): Formula[] {
  for (const child of node.children) {
    if (child.type !== 'element') continue;
    if (isMath(child)) {
      const classes = child.properties.className as unknown[];
      const inPre = child.tagName === 'code' && classes.includes('language-math') && node.type === 'element' && node.tagName === 'pre';
      if (inPre && grandparent) found.push({ parent: grandparent, scope: node as Element });
      else if (!inPre) found.push({ parent: node, scope: child });
      continue;
    }
    formulas(child, node, found);
  }
  return found;
}

/** The plugin's own form of a formula it could not typeset. */
function formulaError(source: string, error: unknown): Element {
  return {
    type: 'element',
    tagName: 'span',
    properties: { className: ['katex-error'], style: 'color:#cc0000', title: String(error) },
    children: [{ type: 'text', value: source }],
  };
}

/** Loads KaTeX's plugin, once; a worker with time to spare may load it before any text needs it. */
export const loadKatex = () => import('rehype-katex');

export function katexTransform() {
  return async (tree: Root, file: VFile) => {
    if (!hasMath(tree)) return;
    const { default: rehypeKatex } = await loadKatex();
    const typeset = rehypeKatex();
    for (const { parent, scope } of formulas(tree, null)) {
      let result: RootContent[];
      const source = toString(scope);
      if (source.length > MAX_FORMULA_LENGTH) {
        const reason = new RangeError(`The formula has ${source.length} characters; at most ${MAX_FORMULA_LENGTH} are typeset`);
        result = [formulaError(source, reason)];
      } else {
        const alone: Root = { type: 'root', children: [scope] };
        try {
          typeset(alone, file);
          result = alone.children;
        } catch (error) {
          result = [formulaError(source, error)];
        }
      }
      parent.children.splice(parent.children.indexOf(scope), 1, ...(result as ElementContent[]));
    }
  };
}
