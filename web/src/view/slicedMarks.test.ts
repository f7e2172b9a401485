// Many changed marks go in over several frames: what the reader sees (and the current match) in the
// key's own frame, the rest later without moving what is seen, ending in the DOM of the whole
// marked HTML whatever came between.
import { describe, expect, it } from 'vitest';
import { DocumentMarks } from './documentMarks';
import { applySearchMarks, matchUpdates } from './searchMarks';
import { showMarks, sliceSizer, type MarksInProgress } from './slicedMarks';
import { heldFrames } from './testing/heldFrames';
import { stackedGeometry } from './testing/stackedGeometry';
import { dump, fixtures, parsed, STEPS } from './testing/typedSteps';

const settleOn = (current: number) => (count: number) => matchUpdates(count, count, current).currentMatch ?? current;
const markedParagraphs = (root: Element) => [...root.querySelectorAll('p')].flatMap((p, i) => (p.querySelector('mark') ? [i] : []));

/** `count` paragraphs "cat n", a line feed between them as the pipeline writes them. */
const cats = (count: number) => Array.from({ length: count }, (_, i) => `<p>cat ${i}</p>`).join('\n');

function longDocument(paragraphs: number, viewHeight = 400) {
  const html = cats(paragraphs);
  const root = parsed(html);
  const marks = new DocumentMarks(root, html);
  const { frames, runOne, pending } = heldFrames();
  const layout = stackedGeometry(root, viewHeight);
  const type = (query: string, current: number, caseSensitive = false) =>
    showMarks(marks, query, caseSensitive, current, settleOn(current), { geometry: layout.geometry, frames })!;
  const runAll = () => {
    let ran = 0;
    while (runOne(50)) ran += 1;
    return ran;
  };
  return { html, root, marks, runOne, runAll, pending, type, ...layout };
}

describe('showMarks', { timeout: 30_000 }, () => {
  it("marks the view and the current match in the key's frame, then below, then above, the seen paragraph kept in place", () => {
    const doc = longDocument(1000);
    const paragraphs = [...doc.root.querySelectorAll('p')];
    // Paragraph 500 at the top of the view: each paragraph is its own node, a line feed and its text.
    doc.scrollTo(doc.at(paragraphs[500]).top);
    const seen = paragraphs[500];
    const shown = doc.type('cat', 1);
    expect([shown.count, shown.changed]).toEqual([1000, true]);

    // A paragraph and its line feed take 30 px: the 400 px view holds 14 paragraphs, and the
    // screen centred on the first match the first 7.
    const first = markedParagraphs(doc.root);
    expect(first).toEqual([...Array.from({ length: 7 }, (_, i) => i), ...Array.from({ length: 14 }, (_, i) => 500 + i)]);
    expect(doc.root.querySelector('mark[data-search="1"]')!.getAttribute('style')).toContain('#f97316');
    // The marks put in above moved the view down with the content.
    expect(doc.at(seen).top).toBe(0);

    const added: number[][] = [];
    for (let before = new Set(first); doc.runOne(50);) {
      const now = markedParagraphs(doc.root);
      added.push(now.filter((i) => !before.has(i)));
      before = new Set(now);
      expect(doc.at(seen).top).toBe(0);
    }
    expect(added.length).toBeGreaterThan(3);
    // Below the view first, in document order; then above it, nearest first.
    const range = (from: number, to: number) => Array.from({ length: to - from }, (_, i) => from + i);
    const flat = added.flat();
    expect(flat.slice(0, 486)).toEqual(range(514, 1000));
    const above = added.filter((slice) => slice[0] < 500);
    expect(above.map((slice) => slice.at(-1)! + 1)).toEqual(above.map((_, k) => (k === 0 ? 500 : above[k - 1][0])));
    expect(above.flat().sort((x, y) => x - y)).toEqual(range(7, 500));
    expect(markedParagraphs(doc.root)).toEqual(range(0, 1000));
    expect(dump(doc.root)).toBe(dump(parsed(applySearchMarks(doc.html, 'cat', false, 1).html)));
  });

  it("marks the current match in the key's frame wherever it is", () => {
    const doc = longDocument(1000);
    const shown = doc.type('cat', 900);
    expect(shown.count).toBe(1000);
    const mark = doc.root.querySelector('mark[data-search="900"]');
    expect(mark?.getAttribute('style')).toContain('#f97316');
    expect(mark?.closest('p')?.textContent).toBe('cat 899');
    // Nothing above the current match changes while the scroll to it may be on its way.
    doc.runOne(50);
    doc.runOne(50);
    expect(markedParagraphs(doc.root).filter((i) => i > 20 && i < 880)).toEqual([]);
    doc.runAll();
    expect(markedParagraphs(doc.root)).toHaveLength(1000);
  });

  it('takes over from what a key reached when the next comes mid-way, and stops the first', () => {
    const doc = longDocument(1000);
    let shown: MarksInProgress = doc.type('c', 1);
    doc.runOne(50);
    doc.runOne(50);
    expect(markedParagraphs(doc.root).length).toBeLessThan(1000);
    shown.stop();
    expect(doc.pending()).toBe(0);
    shown = doc.type('ca', 1);
    doc.runOne(50);
    shown.stop();
    shown = doc.type('Cat', 1, true);
    expect(shown.count).toBe(0);
    doc.runAll();
    expect(doc.root.querySelector('mark')).toBeNull();
    doc.type('cat 9', 3);
    doc.runAll();
    expect(dump(doc.root)).toBe(dump(parsed(applySearchMarks(doc.html, 'cat 9', false, 3).html)));
  });

  it.each([
    // Frames that cost per piece only: as many pieces as fill the time aimed at.
    { label: 'fill the frame aimed at', fixed: 0, perPiece: 0.25, settles: 200 },
    { label: 'fill the frame left after its fixed part', fixed: 10, perPiece: 0.25, settles: 160 },
    // A fixed part past a third of the time aimed at: frames of three times that part, not slices
    // shrunk to nothing.
    { label: 'cost three times a fixed part too long for the frame', fixed: 150, perPiece: 0.5, settles: 600 },
  ])('sizes the slices from the frames before: they $label', ({ fixed, perPiece, settles }) => {
    const sizer = sliceSizer();
    const sizes = [sizer.size];
    for (let i = 0; i < 20; i += 1) {
      sizer.took(sizes.at(-1)!, fixed + perPiece * sizes.at(-1)!);
      sizes.push(sizer.size);
    }
    expect(sizes[0]).toBe(100);
    // Never more than twice the slice before on the way.
    sizes.slice(1).forEach((size, i) => expect(size).toBeLessThanOrEqual(2 * sizes[i]));
    for (const size of sizes.slice(-5)) expect(Math.abs(size - settles)).toBeLessThanOrEqual(settles * 0.05);
  });

  it('puts the slices in as sized, a frame each', () => {
    const doc = longDocument(3000);
    doc.type('cat', 1);
    const counts = [markedParagraphs(doc.root).length];
    for (let i = 0; i < 3; i += 1) {
      doc.runOne(50);
      counts.push(markedParagraphs(doc.root).length);
    }
    expect(counts.map((n, i) => n - (counts[i - 1] ?? 0)).slice(1)).toEqual([100, 100, 100]);
  });

  it('puts a few changes in at once', () => {
    const doc = longDocument(1000);
    doc.type('cat 99', 1);
    expect(markedParagraphs(doc.root)).toHaveLength(11);
    expect(doc.pending()).toBe(0);
  });

  it.each(fixtures.filter((f) => f.inPlace))('ends in the DOM of the whole marked HTML: $name', ({ html }) => {
    const root = parsed(html);
    const marks = new DocumentMarks(root, html);
    const { frames, runOne } = heldFrames();
    const { geometry, scrollTo } = stackedGeometry(root, 200);
    const failures: string[] = [];
    for (const [step, [query, caseSensitive, current]] of STEPS.entries()) {
      // The view somewhere down the document, and every other key typed before the last went in.
      scrollTo((step * 370) % 3000);
      const shown = showMarks(marks, query, caseSensitive, current, () => current, { geometry, frames, atOnce: 0 });
      if (step % 2 === 0) {
        runOne();
        shown?.stop();
        continue;
      }
      while (runOne());
      if (dump(root) !== dump(parsed(applySearchMarks(html, query, caseSensitive, current).html)))
        failures.push(`${query}: the DOM differs`);
    }
    expect(failures).toEqual([]);
  });
});
