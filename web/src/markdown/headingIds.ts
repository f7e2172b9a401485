// The ids of a document's headings: made from each heading's text and unique within the document.
// Both the transform that processes a whole document and the join of a document processed in
// parts go through one of these, so the ids come out the same either way.
export function headingSlug(text: string): string {
  return text
    .toLowerCase()
    .replace(/[\s]+/g, '-')
    .replace(/[^\p{L}\p{N}_-]+/gu, '');
}

/** Hands out the id of each heading of one document, in document order. */
export function createHeadingIds(): (text: string) => string {
  let count = 0;
  const used = new Set<string>();
  // The lowest suffix not yet tried for each slug. Every suffix below it is taken, and taken ids
  // stay taken, so starting there finds the same first free suffix as counting up from 1, without
  // going over all earlier repeats again (a document of many equal titles stays linear).
  const nextSuffix = new Map<string, number>();
  return (text) => {
    let id = headingSlug(text) || `heading-${count}`;
    count += 1;
    if (used.has(id)) {
      let n = nextSuffix.get(id) ?? 1;
      while (used.has(`${id}-${n}`)) n += 1;
      nextSuffix.set(id, n + 1);
      id = `${id}-${n}`;
    }
    used.add(id);
    return id;
  };
}
