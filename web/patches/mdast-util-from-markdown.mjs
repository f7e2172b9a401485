// mdast-util-from-markdown 2.1.0 prepares each list (its items and whether it is spread) by walking
// all of its events, those of the lists and block quotes nested in it included, and then takes all
// of them off the event list and pushes them back with its items' events merged in. A list nested n
// deep is so walked and copied n times over: a 1,000-deep list took 36 s before anything else ran.
// The patch mends both, and the events that come out are the same, in the same order:
// - Nothing inside a nested container can end an item of the outer list or count as its blank line
//   (the walk only looks at events outside them), so each container's length in events is recorded
//   when it closes and the walk of an outer list steps over it.
// - The items' events of all lists are merged in once, at the end. No two lists insert before the
//   same event, and an outer list's walk never reaches an inner list's item events (it stops at the
//   inner list's exit, which follows them), so leaving them out until then changes nothing.
//
// It also gave every handler of every event a copy of the compile context of its own, one object
// per event of the document, which with the garbage it leaves was a tenth of the parse of a long
// list of definitions. The handlers only use the context while they run and set nothing on it, so
// one context is given to all of them, its sliceSerialize set to the event's before each call.
import { patchPackage } from './lib/patchPackage.mjs';

const MARK = 'walk of an outer list steps over a nested container';

const edits = [
  {
    find: /\n(\s*)const listStack = \[\];?\n/,
    replace: (_, indent) =>
      `\n${indent}const listStack = []\n` +
      `${indent}// The ${MARK}: its length in events, recorded when it closes.\n` +
      `${indent}const containerSpans = new WeakMap()\n` +
      `${indent}const listInsertions = []\n` +
      `${indent}const quoteStack = []\n`,
  },
  {
    find: /\n(\s*)prepared\.push\(events\[index\]\);?\n/,
    replace: (_, indent) =>
      `\n${indent}prepared.push(events[index])\n` +
      `${indent}if (events[index][1].type === 'blockQuote') {\n` +
      `${indent}  if (events[index][0] === 'enter') quoteStack.push(prepared.length - 1)\n` +
      `${indent}  else {\n` +
      `${indent}    const quoteStart = quoteStack.pop()\n` +
      `${indent}    containerSpans.set(prepared[quoteStart][1], prepared.length - 1 - quoteStart)\n` +
      `${indent}  }\n` +
      `${indent}}\n`,
  },
  {
    find: /\n(\s*)prepareList\(prepared, tail\);?\n/,
    replace: (_, indent) =>
      `\n${indent}prepareList(prepared, tail, containerSpans, listInsertions)\n` +
      `${indent}containerSpans.set(prepared[tail][1], prepared.length - 1 - tail)\n`,
  },
  {
    find: /\n(\s*)events = prepared;?\n/,
    replace: (_, indent) =>
      `\n${indent}// Every list's items, merged in at once.\n` +
      `${indent}listInsertions.sort((a, b) => a.at - b.at)\n` +
      `${indent}events = []\n` +
      `${indent}let insertion = 0\n` +
      `${indent}for (let at = 0; at < prepared.length; at++) {\n` +
      `${indent}  while (insertion < listInsertions.length && listInsertions[insertion].at === at) {\n` +
      `${indent}    events.push(listInsertions[insertion++].event)\n` +
      `${indent}  }\n` +
      `${indent}  events.push(prepared[at])\n` +
      `${indent}}\n`,
  },
  {
    find: /function prepareList\(events, start\) \{/,
    replace: 'function prepareList(events, start, containerSpans, listInsertions) {',
  },
  {
    find: /\n(\s*)const insertions = \[\];?\n/,
    replace: (_, indent) => `\n${indent}const insertions = listInsertions\n`,
  },
  {
    find: /\n(\s*)const listEvents = events\.splice\(start\);?\n[\s\S]*?\n\s*events\[start\]\[1\]\._spread = listSpread;?\n/,
    replace: (_, indent) => `\n${indent}events[start][1]._spread = listSpread\n`,
  },
  {
    find: /\n(\s*)while \(\+\+index <= end\) \{\n(\s*)const event = events\[index\];?\n/,
    replace: (_, outer, indent) =>
      `\n${outer}while (++index <= end) {\n${indent}const event = events[index]\n` +
      `${indent}const span = index > start && event[0] === 'enter' ? containerSpans.get(event[1]) : undefined\n` +
      `${indent}if (span !== undefined) {\n` +
      `${indent}  // Go on at its exit, which closes it as usual.\n` +
      `${indent}  containerBalance++\n` +
      `${indent}  index += span - 1\n` +
      `${indent}  continue\n` +
      `${indent}}\n`,
  },
];

patchPackage({
  name: 'mdast-util-from-markdown',
  version: '2.1.0',
  mark: MARK,
  script: import.meta.url,
  files: { 'lib/index.js': edits, 'dev/lib/index.js': edits },
});

const SHARED_MARK = 'one context is given to every handler';

const sharedContext = [
  {
    find: /\/\/ Note: spread first, V8 has optimizations for object shape cloning\./,
    replace: `// Not a copy per event: ${SHARED_MARK}, its sliceSerialize the event's.`,
  },
  {
    find: /\{\s*\.\.\.context,\s*sliceSerialize: events\[index\]\[2\]\.sliceSerialize\s*\}/g,
    count: 3,
    replace: '((context.sliceSerialize = events[index][2].sliceSerialize), context)',
  },
];

patchPackage({
  name: 'mdast-util-from-markdown',
  version: '2.1.0',
  mark: SHARED_MARK,
  script: import.meta.url,
  files: { 'lib/index.js': sharedContext, 'dev/lib/index.js': sharedContext },
});
