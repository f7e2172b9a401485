// [[target]] and [[target|alias]] in text become links to "nerith://wiki/<target>"; the page
// resolves the target when the link is clicked.
import type { Link, Root, Text } from 'mdast';
import { visit } from 'unist-util-visit';

export const WIKI_LINK_PREFIX = 'nerith://wiki/';

const WIKI_LINK = /\[\[([^\]|]+?)(?:\|([^\]]+))?\]\]/g;

function wikiLink(target: string, alias: string | undefined): Link {
  const trimmed = target.trim();
  return {
    type: 'link',
    url: WIKI_LINK_PREFIX + encodeURI(trimmed),
    data: { hProperties: { className: ['wikilink'] } },
    children: [{ type: 'text', value: alias === undefined ? trimmed : alias.trim() }],
  };
}

export function wikiLinkTransform() {
  return (tree: Root) => {
    visit(tree, 'text', (node: Text, index, parent) => {
      if (!parent || index === undefined || !node.value.includes('[[')) return;
      const pieces: (Text | Link)[] = [];
      let last = 0;
      for (const match of node.value.matchAll(WIKI_LINK)) {
        if (match.index > last) pieces.push({ type: 'text', value: node.value.slice(last, match.index) });
        pieces.push(wikiLink(match[1], match[2]));
        last = match.index + match[0].length;
      }
      if (last === 0) return;
      if (last < node.value.length) pieces.push({ type: 'text', value: node.value.slice(last) });
      parent.children.splice(index, 1, ...pieces);
      // Go on after the new nodes, so a link's own text is not looked at again.
      return index + pieces.length;
    });
  };
}
