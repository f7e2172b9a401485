// Documents that Markdown parsers are known to handle in more than linear time, each built from a
// repetition count. A case that is not one pattern repeated grows its text in proportion to the
// count too, so that doubling the count doubles the text.

export interface PathologicalCase {
  name: string;
  build: (repetitions: number) => string;
}

/** A case timed up to a size of its own, at an eighth, a quarter, a half and the whole of it. */
export interface LargeCase extends PathologicalCase {
  size: number;
}

const repeat = (pattern: string) => (n: number) => pattern.repeat(n);

/** Inputs whose nesting stays flat: each should render, in time linear in its size. */
export const PATHOLOGICAL_CASES: readonly PathologicalCase[] = [
  { name: 'emphasis closers without openers', build: repeat('a_ ') },
  { name: 'emphasis openers without closers', build: repeat('_a ') },
  { name: 'link closers without openers', build: repeat('a]') },
  { name: 'link openers without closers', build: repeat('[a') },
  { name: 'mismatched openers and closers', build: repeat('*a_ ') },
  { name: 'openers and closers in multiples of 3', build: (n) => `a**b${'c* '.repeat(n)}` },
  { name: 'link openers and emphasis closers', build: repeat('[ a_') },
  { name: '"[ (](" repeated', build: repeat('[ (](') },
  { name: '"![[]()" repeated', build: repeat('![[]()') },
  { name: 'nested brackets', build: (n) => `${'['.repeat(n)}a${']'.repeat(n)}` },
  { name: '"a_ " and "*a_ " repeated', build: repeat('*a_ ') },
  {
    // Runs of 1, 2, 3... backticks after an "e": 40,000 gives 5,000 runs (12.5 million backticks).
    name: 'backtick runs of growing length',
    build: (n) => {
      const runs = Math.round(5000 * Math.sqrt(n / 40000));
      let text = '';
      for (let i = 1; i <= runs; i += 1) text += `e${'`'.repeat(i)}`;
      return text;
    },
  },
  { name: 'unclosed links with <', build: repeat('[a](<b') },
  { name: 'unclosed links', build: repeat('[a](b') },
  { name: 'unclosed comments', build: (n) => `</${'<!--'.repeat(n)}` },
  { name: 'html openers and closers', build: repeat('<>') },
  { name: 'unclosed processing instructions', build: repeat('x<?') },
  { name: 'unclosed CDATA sections', build: repeat('x<![CDATA[') },
  { name: 'unclosed declarations', build: repeat('x<!A') },
  {
    name: 'many references',
    build: (n) => {
      let text = '';
      for (let i = 1; i <= n; i += 1) text += `[${i}]: u\n`;
      return `${text}\n${'[0] '.repeat(n)}`;
    },
  },
  { name: 'empty lines in a list', build: (n) => `- x${'\n'.repeat(n)}` },
  { name: 'emphasis in a block quote', build: (n) => `> ${'a*'.repeat(n)}` },
  { name: 'inline math openers', build: repeat('$a ') },
  { name: 'footnote references', build: (n) => `${'[^1] '.repeat(n)}\n\n[^1]: note\n` },
  { name: 'strikethrough mismatched', build: repeat('~a* ') },
  {
    name: 'footnote calls and definitions',
    build: (n) => {
      let calls = '';
      let definitions = '';
      for (let i = 0; i < n; i += 1) {
        calls += `[^${i}] `;
        definitions += `[^${i}]: note\n`;
      }
      return `${calls}\n\n${definitions}`;
    },
  },
];

/** Inputs nested deeper than a recursive chain can hold: each must settle, rendered or rejected. */
export const DEEP_CASES: readonly PathologicalCase[] = [
  { name: 'nested strong emphasis', build: (n) => `${'*a **a '.repeat(n)}b${' a** a*'.repeat(n)}` },
  { name: 'nested block quotes', build: (n) => `${'> '.repeat(n)}a` },
  { name: 'nested lists', build: (n) => Array.from({ length: n }, (_, i) => `${'  '.repeat(i)}* a\n`).join('') },
  { name: 'nested list markers', build: (n) => `${'- '.repeat(n)}x${'\n'.repeat(n)}` },
  { name: 'nested square roots in display math', build: (n) => `$$\n${'\\sqrt{'.repeat(n)}z${'}'.repeat(n)}\n$$\n` },
  { name: 'nested inline links', build: (n) => `${'[a'.repeat(n)}${'](b)'.repeat(n)}` },
];

/** Large documents that users meet: each should render, in time linear in its size. */
export const LARGE_CASES: readonly LargeCase[] = [
  { name: 'one line of 20 MB', build: repeat('word '), size: 4_000_000 },
  {
    // Rows of 1,000 cells: 1,000 rows make the 1,000 x 1,000 table.
    name: 'table of 1,000 columns, by rows',
    build: (rows) => {
      const row = `|${' a |'.repeat(1000)}\n`;
      return `${row}|${' - |'.repeat(1000)}\n${row.repeat(rows)}`;
    },
    size: 1000,
  },
  { name: 'references to one footnote', build: (n) => `${'[^1] '.repeat(n)}\n\n[^1]: note\n`, size: 100_000 },
];
