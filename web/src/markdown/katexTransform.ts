// KaTeX, with the HTML parser that reads its output, is almost half of the worker's script: it is
// loaded only for a text that has math, so that a worker starts sooner and holds less for all the
// others. The elements looked for are exactly those KaTeX's plugin renders; where there are none
// it would leave the tree as it is.
import type { Root, RootContent } from 'hast';
import type { VFile } from 'vfile';

const MATH_CLASSES = ['language-math', 'math-display', 'math-inline'];

function hasMath(node: Root | RootContent): boolean {
  if (node.type === 'element') {
    const classes = node.properties.className;
    if (Array.isArray(classes) && MATH_CLASSES.some((c) => classes.includes(c))) return true;
  }
  return 'children' in node && node.children.some(hasMath);
}

/** Loads KaTeX's plugin, once; a worker with time to spare may load it before any text needs it. */
export const loadKatex = () => import('rehype-katex');

export function katexTransform() {
  return async (tree: Root, file: VFile) => {
    if (!hasMath(tree)) return;
    const { default: rehypeKatex } = await loadKatex();
    rehypeKatex()(tree, file);
  };
}
