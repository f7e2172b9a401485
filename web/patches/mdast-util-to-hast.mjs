// mdast-util-to-hast 13.2.2 numbers each footnote reference by searching the list of footnotes
// referenced so far for its identifier, so a document with thousands of footnotes took time that
// grows with the square of their number. The patch answers the search from a map of first places
// kept in step with that list, which only grows and holds each identifier once: the same numbers.
// It also spread a footnote's back references, and a tight list item's inline content, into one
// call's arguments: 100,000 references to one footnote overflowed the stack and the document did
// not show. They are appended one by one, in the same order.
//
// Bound to the exact release: for another version the install fails on purpose. On an upgrade,
// check whether lib/handlers/footnote-reference.js still searches state.footnoteOrder, move or drop
// the edit, and compare bench/markdown/dump-outputs.mjs before and after.
import { patchPackage } from './lib/patchPackage.mjs';

const MARK = 'first places kept in step with the list of footnotes';
// Carried by the files that append instead of spreading.
const APPEND_MARK = 'appended one by one, as a spread into push overflows the stack';

const reference = [
  {
    find: /state\.footnoteOrder\.indexOf\(id\)/,
    replace: 'footnotePlace(state.footnoteOrder, id)',
  },
  {
    find: /$/,
    replace: `
// The ${MARK}, which only grows.
/** @type {WeakMap<Array<string>, {first: Map<string, number>, read: number}>} */
const places = new WeakMap()

/**
 * Where the identifier first stands in the list, or -1, as the list's indexOf says.
 *
 * @param {Array<string>} order
 * @param {string} id
 * @returns {number}
 */
function footnotePlace(order, id) {
  let known = places.get(order)
  if (!known || known.read > order.length) {
    known = {first: new Map(), read: 0}
    places.set(order, known)
  }
  for (; known.read < order.length; known.read++) {
    if (!known.first.has(order[known.read])) known.first.set(order[known.read], known.read)
  }
  const place = known.first.get(id)
  return place === undefined ? -1 : place
}
`,
  },
];

const footer = [
  {
    find: /tail\.children\.push\(\.\.\.backReferences\)/,
    replace: `// Back references ${APPEND_MARK} on thousands of them.
      for (const backReference of backReferences) tail.children.push(backReference)`,
  },
  {
    find: /content\.push\(\.\.\.backReferences\)/,
    replace: 'for (const backReference of backReferences) content.push(backReference)',
  },
];

const listItem = [
  {
    find: /children\.push\(\.\.\.child\.children\)/,
    replace: `// A tight paragraph's content, ${APPEND_MARK} on a long one.
      for (const inline of child.children) children.push(inline)`,
  },
];

patchPackage({
  name: 'mdast-util-to-hast',
  version: '13.2.2',
  mark: MARK,
  script: import.meta.url,
  files: { 'lib/handlers/footnote-reference.js': reference },
});
patchPackage({
  name: 'mdast-util-to-hast',
  version: '13.2.2',
  mark: APPEND_MARK,
  script: import.meta.url,
  files: { 'lib/footer.js': footer, 'lib/handlers/list-item.js': listItem },
});
