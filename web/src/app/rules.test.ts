import { isMarkdownPath } from './markdownPath';
import { wheelZoom } from './wheelZoom';

describe('isMarkdownPath', () => {
  it.each<[string, boolean]>([
    ['/d/notes.md', true],
    ['README.MD', true],
    ['a.Mdx', true],
    ['C:\\docs\\b.markdown', true],
    ['notes.txt', false],
    ['picture.png', false],
    ['md', false],
    ['notes.md.bak', false],
    ['/d/folder.md/', false],
  ])('%s → %s', (path, expected) => {
    expect(isMarkdownPath(path)).toBe(expected);
  });
});

describe('wheelZoom', () => {
  /** Feeds the deltas one event at a time, starting at `size`; returns the sizes set. */
  function roll(size: number, deltas: number[]) {
    let accumulator = 0;
    const sizes: number[] = [];
    for (const delta of deltas) {
      const step = wheelZoom(accumulator, delta, size);
      accumulator = step.accumulator;
      if (step.fontSize !== null) sizes.push((size = step.fontSize));
    }
    return { sizes, accumulator };
  }

  it.each<[string, number, number[], number[], number]>([
    ['30 then 30 steps once, after the second', 16, [30, 30], [15], 0],
    ['30 then -30 cancel out', 16, [30, -30], [], 0],
    ['one delta of 120 is exactly one step', 16, [120], [15], 0],
    ['scrolling up grows the text', 16, [-50], [17], 0],
    ['49 is not enough', 16, [49], [], 49],
    ['an excess is dropped with the reset', 16, [80, 30], [15], 30],
    ['at 12 down stays 12', 12, [100], [12], 0],
    ['at 28 up stays 28', 28, [-100], [28], 0],
    ['a stored 40 comes back to 28', 40, [-60], [28], 0],
    ['a stored 40 comes back to 28 going down too', 40, [60], [28], 0],
  ])('%s', (_label, size, deltas, expectedSizes, expectedAccumulator) => {
    expect(roll(size, deltas)).toEqual({ sizes: expectedSizes, accumulator: expectedAccumulator });
  });
});
