// micromark-core-commonmark 2.0.4 is quadratic on text that Markdown parsers are routinely tested
// with (a line of "a_ " or "*a_ " repeated, an unclosed "<!--" or "`" repeated): the patch mends
// each such place so that the events, and so the HTML, stay exactly what the release gives.
//
// - attention (emphasis and strong): each closing run walked back over every event before it to
//   find its opener, to the paragraph's start when there is none. The patch keeps the runs that
//   can open, per marker, in six groups (whether the run can also close, its length modulo 3):
//   the closer takes the nearest run of the groups that the rule of three admits, which is the
//   run the walk would stop at. A match turns everything between into the emphasis's content,
//   where no run can open any more, so those runs leave the groups. Each match also spliced the
//   whole event list in place (a line of "a*" repeated); the resolved events now go into a list
//   of their own, where a match replaces only the end. And each match resolved and copied its
//   content again (emphasis nested n deep: n times); content with no sequence left to resolve is
//   kept as it is, where it is, and only the sequences around it are replaced.
// - html-text (inline comments, processing instructions, declarations, CDATA): each opener
//   scanned to the end of the paragraph when it had no closer. When one scan from a point reaches
//   the end without its closer, no later opener of that kind has one either: those fail at once.
// - code-text: each backtick run scanned the rest of the paragraph for a run of its length. A scan
//   that reached the end without one means no later run of that length has a closer either.
// - blank-line: each container of a list nested n deep asked on every line whether the rest of the
//   line is blank, each scanning the line's remaining indent: n squared per line. A line found not
//   blank from one point, with only white space to its first other character, is not blank from
//   any point in between either.
// - label-end: each reference looked its label up in the list of all definitions; the lookup now
//   goes through a set kept in step with that list, and is skipped while there are none (each
//   "]" of brackets nested n deep read and normalised a label of up to 2n characters).
//
// Bound to the exact release: for another version the install fails on purpose. On an upgrade,
// check each place above in the new release (bench/markdown/README.md says how), move or drop the
// edits, and compare bench/markdown/dump-outputs.mjs before and after.
import { DEFINED_SET } from './lib/definedSet.mjs';
import { patchPackage } from './lib/patchPackage.mjs';

const MARK = 'runs that can open are kept in groups';

const ATTENTION = String.raw`function resolveAllAttention(events, context) {
  // The ${MARK}, by marker, whether they can close and their length modulo 3.
  /** @type {Map<number, Array<Array<number>>>} */
  const openers = new Map()
  // The events as resolved so far: a match only ever replaces the end of this list, where the
  // release spliced the whole list in place once per match.
  /** @type {Array<Event>} */
  const out = []
  // Events to read again before the rest: what is left of a closer after a match.
  /** @type {Array<Event>} */
  const again = []
  let read = 0
  // Where in out the sequences are that the resolvers of an emphasis's content would change.
  // Content without any (emphasis nested in emphasis, thousands deep) is taken as it is instead
  // of being resolved again at every level: those resolvers would leave it as it is, but for
  // merging neighbouring data, which gives the same text.
  /** @type {Array<number>} */
  const unresolved = []
  const knownResolvers = context.parser.constructs.insideSpan.null.every(
    (construct) =>
      construct.name === 'attention' ||
      construct.name === 'strikethrough' ||
      (construct.resolveAll && construct.resolveAll.name === 'resolveAllText')
  )

  const append = (event) => {
    const type = event[1].type
    if (type === 'attentionSequence' || type === 'strikethroughSequenceTemporary') {
      unresolved.push(out.length)
    }
    out.push(event)
  }
  const next = () => (again.length > 0 ? again.pop() : events[read++])

  while (again.length > 0 || read < events.length) {
    append(next())
    const index = out.length - 1
    const token = out[index][1]
    if (token.type !== 'attentionSequence') continue

    if (out[index][0] === 'exit') {
      if (token._open) addOpener(openers, context, out, index)
      continue
    }

    if (!token._close) continue
    const open = nearestOpener(openers, context, out, index)
    if (open === undefined) continue
    // The closer's exit, which the match replaces too.
    append(next())
    let resolveBetween = !knownResolvers
    while (unresolved.length > 0 && unresolved[unresolved.length - 1] >= open - 1) {
      const at = unresolved.pop()
      if (at > open && at < index) resolveBetween = true
    }

    // Number of markers to use from the sequence.
    const use =
      out[open][1].end.offset - out[open][1].start.offset > 1 &&
      out[index][1].end.offset - out[index][1].start.offset > 1
        ? 2
        : 1

    const start = {...out[open][1].end}
    const end = {...out[index][1].start}
    movePoint(start, -use)
    movePoint(end, use)

    const openingSequence = {
      type: use > 1 ? 'strongSequence' : 'emphasisSequence',
      start,
      end: {...out[open][1].end}
    }
    const closingSequence = {
      type: use > 1 ? 'strongSequence' : 'emphasisSequence',
      start: {...out[index][1].start},
      end
    }
    const text = {
      type: use > 1 ? 'strongText' : 'emphasisText',
      start: {...out[open][1].end},
      end: {...out[index][1].start}
    }
    const group = {
      type: use > 1 ? 'strong' : 'emphasis',
      start: {...openingSequence.start},
      end: {...closingSequence.end}
    }

    out[open][1].end = {...openingSequence.start}
    out[index][1].start = {...closingSequence.end}

    // If there are more markers in the opening, add them before.
    const openingLeft = out[open][1].end.offset - out[open][1].start.offset
    const opening = openingLeft ? [['enter', out[open][1], context], ['exit', out[open][1], context]] : []
    opening.push(
      ['enter', group, context],
      ['enter', openingSequence, context],
      ['exit', openingSequence, context],
      ['enter', text, context]
    )
    const closing = [
      ['exit', text, context],
      ['enter', closingSequence, context],
      ['exit', closingSequence, context],
      ['exit', group, context]
    ]
    // If there are more markers in the closing, add them after.
    const closingLeft = out[index][1].end.offset - out[index][1].start.offset
    if (closingLeft) closing.push(['enter', out[index][1], context], ['exit', out[index][1], context])

    if (resolveBetween) {
      const between = resolveAll(context.parser.constructs.insideSpan.null, out.slice(open + 1, index), context)
      out.length = open - 1
      for (const event of opening) out.push(event)
      for (const event of between) out.push(event)
    } else {
      // Content taken as it is stays where it is: only the sequences around it are replaced, so
      // that emphasis nested thousands deep does not copy its content once per level.
      out.length = index
      out.splice(open - 1, 2, ...opening)
    }
    for (const event of closing) out.push(event)

    // The opener and all after it are gone from the groups; what is left of the opener keeps its
    // place (its exit is again at open) in the group of its new length.
    dropOpenersFrom(openers, open)
    if (openingLeft) {
      addOpener(openers, context, out, open)
      unresolved.push(open - 1, open)
    }

    // What is left of the closer is looked at again, as a closer first.
    if (closingLeft) {
      const exit = out.pop()
      again.push(exit, out.pop())
    }
  }

  // Remove remaining sequences.
  for (const event of out) {
    if (event[1].type === 'attentionSequence') {
      event[1].type = 'data'
    }
  }

  // In place: the caller's list is the result.
  events.length = 0
  for (const event of out) events.push(event)
  return events
}

/**
 * @param {Map<number, Array<Array<number>>>} openers
 * @param {TokenizeContext} context
 * @param {Array<Event>} events
 * @param {number} index
 *   Index of the exit of a sequence that can open.
 */
function addOpener(openers, context, events, index) {
  const token = events[index][1]
  const marker = context.sliceSerialize(token).charCodeAt(0)
  let groups = openers.get(marker)
  if (!groups) {
    groups = [[], [], [], [], [], []]
    openers.set(marker, groups)
  }
  const size = token.end.offset - token.start.offset
  groups[(token._close ? 3 : 0) + (size % 3)].push(index)
}

/**
 * @param {Map<number, Array<Array<number>>>} openers
 * @param {TokenizeContext} context
 * @param {Array<Event>} events
 * @param {number} index
 *   Index of the enter of a sequence that can close.
 * @returns {number | undefined}
 *   Index of the exit of the nearest opener that the closer may take.
 */
function nearestOpener(openers, context, events, index) {
  const closer = events[index][1]
  const groups = openers.get(context.sliceSerialize(closer).charCodeAt(0))
  if (!groups) return undefined
  const size = closer.end.offset - closer.start.offset
  /** @type {number | undefined} */
  let nearest
  let group = -1
  while (++group < groups.length) {
    const list = groups[group]
    if (list.length === 0) continue
    const canClose = group >= 3
    const openSize = group % 3
    // If the opening can close or the closing can open, and the close size is not a multiple
    // of three, but the sum of the opening and closing size is, they don't match.
    if ((canClose || closer._open) && size % 3 && !((openSize + size) % 3)) continue
    const last = list[list.length - 1]
    if (nearest === undefined || last > nearest) nearest = last
  }
  return nearest
}

/**
 * @param {Map<number, Array<Array<number>>>} openers
 * @param {number} from
 */
function dropOpenersFrom(openers, from) {
  for (const groups of openers.values()) {
    for (const list of groups) {
      while (list.length > 0 && list[list.length - 1] >= from) list.pop()
    }
  }
}
`;

const attention = [
  {
    find: /function resolveAllAttention\(events, context\) \{[\s\S]*?\n {2}return events;?\n\}\n/,
    replace: () => ATTENTION,
  },
];

const htmlTextBody = (kind) => ({
  find: new RegExp(`\\n  function ${kind}\\(code\\) \\{\\n`),
  replace: `\n  function ${kind}(code) {\n    if (unclosedSince('${kind}', code)) return nok(code)\n`,
});

const htmlText = [
  {
    find: /\n {2}const self = this;?\n/,
    replace:
      '\n  const self = this\n' +
      `  // Where a scan of each kind reached the end of the text without its closer: an opener of\n` +
      `  // that kind at or after that point has none either (the ${MARK} in attention.js).\n` +
      '  const unclosed = (self._htmlTextUnclosed ??= {})\n' +
      '  const startOffset = self.now().offset\n' +
      '  function unclosedSince(kind, code) {\n' +
      '    if (code === null && !(unclosed[kind] <= startOffset)) unclosed[kind] = startOffset\n' +
      '    return unclosed[kind] <= startOffset\n' +
      '  }\n',
  },
  ...['comment', 'cdata', 'declaration', 'instruction'].map(htmlTextBody),
];

const codeText = [
  {
    find: /\n {2}let token;?\n/,
    replace:
      '\n  let token\n' +
      `  // A scan that reached the end of the text saw every later run of backticks: the last start\n` +
      `  // of each length tells whether an opener at or after its start can close (the ${MARK}\n` +
      `  // in attention.js).\n` +
      '  const startOffset = self.now().offset\n' +
      '  /** @type {Map<number, number>} */\n' +
      '  const runs = new Map()\n',
  },
  {
    find: /\n(\s*)return nok\(code\);?\n/,
    replace: (_, indent) =>
      `\n${indent}if (!self._codeTextRuns || startOffset < self._codeTextRuns.from) {\n` +
      `${indent}  self._codeTextRuns = {from: startOffset, last: runs}\n` +
      `${indent}}\n` +
      `${indent}return nok(code)\n`,
  },
  {
    find: /\n {4}return between\(code\);?\n {2}\}\n/,
    replace:
      '\n    const seen = self._codeTextRuns\n' +
      '    if (seen && seen.from <= startOffset && !((seen.last.get(sizeOpen) ?? -1) > startOffset)) {\n' +
      '      return nok(code)\n' +
      '    }\n' +
      '    return between(code)\n  }\n',
  },
  {
    find: /\n(\s*)token\.type = (types\.codeTextData|"codeTextData");?\n/,
    replace: (_, indent, type) => `\n${indent}runs.set(size, token.start.offset)\n${indent}token.type = ${type}\n`,
  },
];

const BLANK_LINE = String.raw`function tokenizeBlankLine(effects, ok, nok) {
  const self = this
  const from = self.now().offset
  return start

  /** @type {State} */
  function start(code) {
    // A line found not blank from a point before this one, with only white space between (the
    // ${MARK} in attention.js).
    const known = self._notBlankLine
    if (known && known.from <= from && from <= known.until) return nok(code)
    return markdownSpace(code)
      ? factorySpace(effects, after, 'linePrefix')(code)
      : after(code)
  }

  /** @type {State} */
  function after(code) {
    if (code === null || markdownLineEnding(code)) return ok(code)
    self._notBlankLine = {from, until: self.now().offset}
    return nok(code)
  }
}`;

const blankLine = [
  {
    find: /function tokenizeBlankLine\(effects, ok, nok\) \{[\s\S]*?\n\}/,
    replace: () => BLANK_LINE,
  },
];

const labelEnd = [
  {
    find: /self\.parser\.defined\.includes\(/g,
    count: 2,
    // With no definitions at all the label is not even read (brackets nested thousands deep).
    replace: 'self.parser.defined.length > 0 && isDefined(self.parser.defined, ',
  },
  {
    find: /\nfunction tokenizeResource\(effects, ok, nok\) \{\n/,
    replace: '\nfunction tokenizeResource(effects, ok, nok) {\n  const self = this\n',
  },
  {
    find: /return factoryTitle\(\s*effects,\s*resourceTitleAfter,\s*nok,/,
    replace:
      'return unclosedTitle(self, code)\n        ? nok(code)\n        : factoryTitle(effects, resourceTitleAfter, titleFailed(self, code, nok),',
  },
  {
    find: /$/,
    replace: `
// The parser's list of definitions only grows: a set kept in step with it answers each lookup (the
// ${MARK} in attention.js).
${DEFINED_SET('isDefined')}
// A title fails only when it runs to the end of the text: a later title with the same marker,
// which would scan a part of the same text, fails too.
/**
 * @param {TokenizeContext} self
 * @param {Code} marker
 */
function unclosedTitle(self, marker) {
  const since = self._unclosedTitles?.[marker]
  return since !== undefined && since <= self.now().offset
}

/**
 * @param {TokenizeContext} self
 * @param {Code} marker
 * @param {State} nok
 * @returns {State}
 */
function titleFailed(self, marker, nok) {
  const from = self.now().offset
  return (code) => {
    const unclosed = (self._unclosedTitles ??= {})
    if (!(unclosed[marker] <= from)) unclosed[marker] = from
    return nok(code)
  }
}
`,
  },
];

patchPackage({
  name: 'micromark-core-commonmark',
  version: '2.0.4',
  mark: MARK,
  script: import.meta.url,
  files: {
    'lib/attention.js': attention,
    'dev/lib/attention.js': attention,
    'lib/html-text.js': htmlText,
    'dev/lib/html-text.js': htmlText,
    'lib/code-text.js': codeText,
    'dev/lib/code-text.js': codeText,
    'lib/blank-line.js': blankLine,
    'dev/lib/blank-line.js': blankLine,
    'lib/label-end.js': labelEnd,
    'dev/lib/label-end.js': labelEnd,
  },
});
