// Cuts a long document into parts that workers can process side by side. Everything here is a
// cheap guess made on lines, without parsing: the workers report what their parse found, and
// joinParts takes the parts only when those reports show that each part stood on its own as it
// stands in the whole document. Otherwise the document is processed whole.
import { normalizeIdentifier } from 'micromark-util-normalize-identifier';
import type { HeadingEntry } from '../state/appStore';

/** One part's text, with the reference definitions of the other parts around it. */
export interface PartJob {
  /** Definition lines of the parts before this one, each followed by a blank line. */
  before: string;
  text: string;
  /** Definition lines of the parts after this one, each followed by a blank line. */
  after: string;
  /** Written as each heading's id followed by its number in the part; the join puts the real ids in. */
  idPlaceholder: string;
}

export interface PartResult {
  html: string;
  /** How many top-level nodes the HTML holds: the join puts a line break between non-empty parts. */
  blocks: number;
  /** Each id is the placeholder followed by the heading's number in the part. */
  headings: HeadingEntry[];
  /** Each reference definition the parse found, as one comparable text, by where its source was. */
  definitions: { before: string[]; own: string[]; after: string[] };
  /** No block of the part's own text reached into the blank lines at its end. */
  closed: boolean;
}

export interface PartPlan {
  jobs: PartJob[];
  idPlaceholder: string;
}

const LINE = /([^\r\n]*)(?:\r\n|\r|\n|$)/y;
const BLANK = /^[ \t]*$/;
// A line that could begin a top-level block after a blank line. Not indented (that would be
// indented code or the continuation of a list item), not a list item (after a blank line it still
// belongs to the list before it, and makes that list loose), not a possible front matter fence
// (only the first part may begin with one), not a byte-order mark (stripped at the start of a text).
const MAY_START_PART = /^[^ \t\-\uFEFF]/;
const LIST_ITEM = /^(?:[*+]|\d{1,9}[.)])(?:[ \t]|$)/;
const DEFINITION = /^ {0,3}\[((?:[^\\\]]|\\.)+)\]:/;
const FENCE = /^(`{3,}|~{3,})/;
const MATH_FENCE = /^\$\$/;
const HTML_UNTIL = [
  [/^<!--/, '-->'],
  [/^<\?/, '?>'],
  [/^<!\[CDATA\[/, ']]>'],
  [/^<(script|pre|style|textarea)(?=[\s>]|$)/i, ''],
] as const;

interface Line {
  start: number;
  content: string;
}

function* lines(text: string): Generator<Line> {
  LINE.lastIndex = 0;
  while (LINE.lastIndex < text.length) {
    const start = LINE.lastIndex;
    const match = LINE.exec(text)!;
    yield { start, content: match[1] };
  }
}

/**
 * Line starts where a part could begin, and the definition lines with their offsets. Lines inside
 * an unindented fence, display math or raw HTML that runs past blank lines are skipped, so that the
 * guess is right for the documents people write; the workers' reports decide, not this.
 */
function scan(text: string): { starts: number[]; definitions: Line[] } {
  const starts: number[] = [];
  const definitions: Line[] = [];
  let closeWith: ((line: string) => boolean) | null = null;
  let afterBlank = false;
  for (const line of lines(text)) {
    const { content } = line;
    if (closeWith) {
      if (closeWith(content)) closeWith = null;
      afterBlank = false;
      continue;
    }
    if (afterBlank && MAY_START_PART.test(content) && !LIST_ITEM.test(content)) starts.push(line.start);
    if (DEFINITION.test(content)) definitions.push(line);
    closeWith = opens(content);
    afterBlank = BLANK.test(content);
  }
  return { starts, definitions };
}

function opens(line: string): ((line: string) => boolean) | null {
  const fence = FENCE.exec(line);
  if (fence) {
    const closing = new RegExp(`^ {0,3}${fence[1][0] === '`' ? '`' : '~'}{${fence[1].length},}[ \\t]*$`);
    return (l) => closing.test(l);
  }
  if (MATH_FENCE.test(line)) return (l) => /^ {0,3}\$\$/.test(l);
  for (const [start, end] of HTML_UNTIL) {
    const match = start.exec(line);
    if (!match) continue;
    const marker = end || `</${match[1].toLowerCase()}>`;
    if (line.toLowerCase().includes(marker, match[0].length)) return null;
    return (l) => l.toLowerCase().includes(marker);
  }
  return null;
}

function placeholderFor(text: string, random: () => number): string {
  for (;;) {
    const token = `h${Math.floor(random() * 2 ** 52).toString(36)}x`;
    if (!text.includes(token)) return token;
  }
}

const blockOf = (lines: Line[]) => lines.map((l) => `${l.content}\n\n`).join('');

// Footnotes are numbered across the whole document and gathered at its end.
const hasFootnotes = (text: string) => text.includes('[^');

/** Up to `count` parts of about equal size, or null when the document should be processed whole. */
export function planParts(text: string, count: number, random: () => number = Math.random): PartPlan | null {
  if (count < 2 || hasFootnotes(text)) return null;
  const { starts, definitions } = scan(text);
  const cuts = [0];
  for (let i = 1, s = 0; i < count; i += 1) {
    const target = (text.length * i) / count;
    while (s < starts.length && (starts[s] < target || starts[s] <= cuts[cuts.length - 1])) s += 1;
    if (s < starts.length) cuts.push(starts[s]);
  }
  if (cuts.length < 2) return null;
  const idPlaceholder = placeholderFor(text, random);
  const ends = [...cuts.slice(1), text.length];
  const partOf = (offset: number) => cuts.findLastIndex((cut) => cut <= offset);
  const byPart = cuts.map(() => [] as Line[]);
  for (const line of definitions) byPart[partOf(line.start)].push(line);
  const jobs = cuts.map((cut, k) => ({
    before: blockOf(byPart.slice(0, k).flat()),
    text: text.slice(cut, ends[k]),
    after: blockOf(byPart.slice(k + 1).flat()),
    idPlaceholder,
  }));
  return { jobs, idPlaceholder };
}

/** Every definition line of a text, from where `lastIndex` is set, with its label. */
const DEFINITION_LINES = new RegExp(`${DEFINITION.source}[^\\r\\n]*`, 'gm');
const BRACKETED = /\[((?:[^\\[\]]|\\.){1,999})\]/g;

/**
 * The definition lines after `lead` in `text` whose labels stand in brackets in it: with them a
 * reference in the lead to a definition further on is a link, as in the whole. One pattern over
 * the text rather than the plan's scan, since this runs in the task that brings the text: a guess
 * (a definition-like line in later code is taken too), and the view keeps the lead only where the
 * whole begins with what it gave. Labels compare as the parser's do.
 */
function definitionsFurtherOn(lead: string, text: string): Line[] {
  const labels = new Set(Array.from(lead.matchAll(BRACKETED), (match) => normalizeIdentifier(match[1]!)));
  const found: Line[] = [];
  DEFINITION_LINES.lastIndex = lead.length;
  for (let match; (match = DEFINITION_LINES.exec(text));)
    if (labels.has(normalizeIdentifier(match[1]!))) found.push({ start: match.index, content: match[0] });
  return found;
}

/**
 * The text from the start to the first place after about `length` characters where a part could
 * begin, found without parsing the rest of the document, as a job of its own with the definitions
 * further on of the labels it uses: what it gives is what the document begins with. Null when there
 * is no such place soon after, or the document has footnotes.
 */
export function leadingJob(text: string, length: number, random: () => number = Math.random): PartJob | null {
  if (hasFootnotes(text) || text.length <= 2 * length) return null;
  const looked = text.slice(0, 4 * length);
  // The last line may be cut short, and what it begins with may then be misread.
  const lastLine = looked.lastIndexOf('\n');
  const end = scan(looked).starts.find((start) => start >= length && start < lastLine);
  if (end === undefined) return null;
  const lead = text.slice(0, end);
  const after = blockOf(definitionsFurtherOn(lead, text));
  return { before: '', text: lead, after, idPlaceholder: placeholderFor(text, random) };
}
