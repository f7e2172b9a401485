// micromark-extension-gfm-footnote 2.1.0 looks at every "]" for the footnote label it may close by
// walking back over the text's events to the nearest label event; with none before it (a line of
// "a]" repeated) every walk goes to the paragraph's start, so the time grows with the square of
// the paragraph's length. The patch remembers where the last walk ended and what it found.
// Every footnote call and definition also searched the list of all definitions: with thousands
// of footnotes that too grew with the square of their number; a set kept in step answers now.
// Before a tokenizer's newest events, its event list changes only by being cut back (a failed
// attempt) or replaced from a label start on (a link or image closed); either replaces the last
// event the walk saw or the label event it stopped at, so while both are still in place only the
// events added since need walking: the walk finds the same event.
//
// Bound to the exact release: for another version the install fails on purpose. On an upgrade,
// check whether tokenizePotentialGfmFootnoteCall still walks back over all events, move or drop
// the edit, and compare bench/markdown/dump-outputs.mjs before and after.
import { DEFINED_SET } from './lib/definedSet.mjs';
import { patchPackage } from './lib/patchPackage.mjs';

const MARK = 'only the events added since the last walk are walked';

const syntax = [
  {
    find: /\n(\s*)let index = self\.events\.length;?\n(\s*const defined = [^\n]*\n[\s\S]*?)\n {2}\/\/ Find an opening\.\n[\s\S]*?\n {2}return start;?\n/,
    replace: (_, indent, between) =>
      `\n${between}\n  const nearest = nearestLabelEvent(self)\n` +
      `  if (nearest && nearest[1].type === 'labelImage') labelStart = nearest[1]\n` +
      `  return start\n`,
  },
  {
    find: /defined\.includes\(/g,
    count: 3,
    replace: 'isFootnoteDefined(defined, ',
  },
  {
    find: /$/,
    replace: `${DEFINED_SET('isFootnoteDefined')}
// Events that end the walk back from a "]": the label start looked for and what a walk stops at.
const LABEL_EVENTS = new Set(['labelImage', 'gfmFootnoteCall', 'labelLink', 'label', 'image', 'link'])

/**
 * The nearest event before the end whose token is one of LABEL_EVENTS; ${MARK}.
 *
 * @param {TokenizeContext} self
 * @returns {Event | undefined}
 */
function nearestLabelEvent(self) {
  const events = self.events
  const last = self._gfmFootnoteWalk
  let floor = 0
  let found = -1
  if (
    last &&
    last.events === events &&
    last.length <= events.length &&
    events[last.length - 1] === last.lastEvent &&
    (last.found < 0 || (events[last.found] === last.foundEvent && LABEL_EVENTS.has(last.foundEvent[1].type)))
  ) {
    floor = last.length
    found = last.found
  }
  let index = events.length
  while (index-- > floor) {
    if (LABEL_EVENTS.has(events[index][1].type)) {
      found = index
      break
    }
  }
  self._gfmFootnoteWalk = {
    events,
    length: events.length,
    lastEvent: events[events.length - 1],
    found,
    foundEvent: events[found]
  }
  return found < 0 ? undefined : events[found]
}
`,
  },
];

patchPackage({
  name: 'micromark-extension-gfm-footnote',
  version: '2.1.0',
  mark: MARK,
  script: import.meta.url,
  files: { 'lib/syntax.js': syntax, 'dev/lib/syntax.js': syntax },
});
