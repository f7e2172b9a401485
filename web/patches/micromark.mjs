// micromark 4.0.3 merges each run of adjacent data events of a text into one (the text's resolver)
// by splicing the run out of the event list where it stands: each merge moves every event after
// it, so a paragraph with many such runs (an unclosed "<![CDATA[" repeated, thousands of
// references) took time that grows with the square of its length. The patch notes the runs in
// one walk and closes the gaps in a second; the merged events and their order are the same.
//
// Its tokenizer also copied its stack of open tokens for every attempt it stored, to put it back
// if the attempt failed: a list nested n deep tries n continuations on each line, each copying a
// stack about 2n long ("- " repeated 1,000 times took seconds). The patch copies the stack only
// when it is about to change while a stored attempt still holds it, so every attempt gets back the
// stack it started with, as before.
//
// Bound to the exact release: for another version the install fails on purpose. On an upgrade,
// check whether the resolver of lib/initialize/text.js still splices in place and whether
// lib/create-tokenizer.js still copies its stack in store(), move or drop the edits, and compare bench/markdown/dump-outputs.mjs before and after.
import { patchPackage } from './lib/patchPackage.mjs';

const MARK = 'runs are noted in one walk and the gaps closed in a second';

const RESOLVER = String.raw`function resolveAllText(events, context) {
    let index = -1
    /** @type {number | undefined} */
    let enter
    // The ${MARK}: [from, to) of the events to drop, in order.
    /** @type {Array<number>} */
    const drops = []

    // A rather boring computation (to merge adjacent ${'`'}data${'`'} events) which
    // improves mm performance by 29%.
    while (++index <= events.length) {
      if (enter === undefined) {
        if (events[index] && events[index][1].type === 'data') {
          enter = index
          index++
        }
      } else if (!events[index] || events[index][1].type !== 'data') {
        // Don’t do anything if there is one data token.
        if (index !== enter + 2) {
          events[enter][1].end = events[index - 1][1].end
          drops.push(enter + 2, index)
        }

        enter = undefined
      }
    }

    if (drops.length > 0) {
      let write = drops[0]
      let read = drops[0]
      let drop = 0
      while (read < events.length) {
        if (drop < drops.length && read === drops[drop]) {
          read = drops[drop + 1]
          drop += 2
          continue
        }
        events[write++] = events[read++]
      }
      events.length = write
    }

    return extraResolver ? extraResolver(events, context) : events
  }
`;

const text = [
  {
    find: /function resolveAllText\(events, context\) \{[\s\S]*?\n {4}return extraResolver \? extraResolver\(events, context\) : events;?\n {2}\}\n/,
    replace: () => RESOLVER,
  },
];

patchPackage({
  name: 'micromark',
  version: '4.0.3',
  mark: MARK,
  script: import.meta.url,
  files: { 'lib/initialize/text.js': text, 'dev/lib/initialize/text.js': text },
});

const STACK_MARK = 'copied only before it changes while a stored attempt holds it';

const tokenizer = [
  {
    find: /\n(\s*)let stack = \[\];?\n/,
    replace: (_, indent) =>
      `\n${indent}let stack = []\n` +
      `${indent}// The stack of open tokens is ${STACK_MARK}.\n` +
      `${indent}let stackShared = false\n` +
      `${indent}function ownStack() {\n` +
      `${indent}  if (stackShared) {\n` +
      `${indent}    stack = Array.from(stack)\n` +
      `${indent}    stackShared = false\n` +
      `${indent}  }\n` +
      `${indent}  return stack\n` +
      `${indent}}\n`,
  },
  { find: /\n(\s*)stack\.push\(token\)/, replace: (_, indent) => `\n${indent}ownStack().push(token)` },
  { find: /const token = stack\.pop\(\)/, replace: 'const token = ownStack().pop()' },
  {
    find: /\n(\s*)const startStack = Array\.from\(stack\);?\n/,
    replace: (_, indent) => `\n${indent}const startStack = stack\n${indent}stackShared = true\n`,
  },
  {
    find: /\n(\s*)stack = startStack;?\n/,
    replace: (_, indent) => `\n${indent}stack = startStack\n${indent}stackShared = true\n`,
  },
];

patchPackage({
  name: 'micromark',
  version: '4.0.3',
  mark: STACK_MARK,
  script: import.meta.url,
  files: { 'lib/create-tokenizer.js': tokenizer, 'dev/lib/create-tokenizer.js': tokenizer },
});
