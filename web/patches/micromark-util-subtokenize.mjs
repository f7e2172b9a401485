// micromark-util-subtokenize 2.1.0 notes where each piece of content that it tokenizes again
// begins and ends in a plain object keyed by event index, merged into the one of the whole pass
// with Object.assign and read with `in`: with tens of thousands of pieces (a list of definitions,
// thousands of footnotes) the merging and the lookups took a tenth of the parse. The patch keeps the
// same pairs in a Map that each piece writes into directly; a later pair for an index replaces an
// earlier one, as the merge did, so the walk takes the same jumps.
//
// Bound to the exact release: for another version the install fails on purpose. On an upgrade,
// check whether index.js still merges subcontent's gaps with Object.assign, move or drop the
// edits, and compare bench/markdown/dump-outputs.mjs before and after.
import { patchPackage } from './lib/patchPackage.mjs';

const MARK = 'jumps of the whole pass are kept in one Map';

const edits = [
  {
    find: /\n(\s*)const jumps = \{\};?\n/,
    replace: (_, indent) => `\n${indent}// The ${MARK}, which each piece writes into.\n${indent}const jumps = new Map()\n`,
  },
  {
    find: /while \(index in jumps\) \{\n(\s*)index = jumps\[index\];?\n/,
    replace: (_, indent) => `while (jumps.has(index)) {\n${indent}index = jumps.get(index)\n`,
  },
  {
    find: /Object\.assign\(jumps, subcontent\(events, index\)\);?\n(\s*)index = jumps\[index\];?\n/,
    replace: (_, indent) => `subcontent(events, index, jumps)\n${indent}index = jumps.get(index)\n`,
  },
  {
    find: /function subcontent\(events, eventIndex\) \{/,
    replace: 'function subcontent(events, eventIndex, gaps) {',
  },
  {
    find: /\n\s*\/\*\* @type \{Record<string, number>\} \*\/\n\s*const gaps = \{\};?\n/,
    replace: '\n',
  },
  {
    find: /gaps\[adjust \+ jumps\[index\]\[0\]\] = adjust \+ jumps\[index\]\[1\];?/,
    replace: 'gaps.set(adjust + jumps[index][0], adjust + jumps[index][1])',
  },
];

patchPackage({
  name: 'micromark-util-subtokenize',
  version: '2.1.0',
  mark: MARK,
  script: import.meta.url,
  files: { 'index.js': edits },
});
