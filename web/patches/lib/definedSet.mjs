// The source of a lookup helper that two patches add to their packages: a list of identifiers
// that only grows, looked up through a set kept in step with it instead of by searching the list.
export const DEFINED_SET = (name) => `
/** @type {WeakMap<Array<string>, {set: Set<string>, size: number}>} */
const definedSets = new WeakMap()

/**
 * Whether the list holds the identifier; the list only ever grows.
 *
 * @param {Array<string>} list
 * @param {string} identifier
 */
function ${name}(list, identifier) {
  let known = definedSets.get(list)
  if (!known || known.size > list.length) {
    known = {set: new Set(), size: 0}
    definedSets.set(list, known)
  }
  while (known.size < list.length) known.set.add(list[known.size++])
  return known.set.has(identifier)
}
`;
