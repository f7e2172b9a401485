import { describe, expect, it } from 'vitest';
import { insertInSlices, SLICE_WEIGHT, type Frames } from './slicedInsertion';

/** Frames that run only when the test says so. */
function heldFrames() {
  const waiting = new Map<number, () => void>();
  let next = 1;
  const frames: Frames = {
    request: (callback) => {
      waiting.set(next, callback);
      return next++;
    },
    cancel: (handle) => void waiting.delete(handle),
  };
  const runOne = () => {
    const [handle, callback] = waiting.entries().next().value ?? [];
    if (!callback) return false;
    waiting.delete(handle!);
    callback();
    return true;
  };
  return { frames, runOne, pending: () => waiting.size };
}

/** `count` paragraphs, each of about a tenth of a slice's weight. */
function paragraphs(count: number): DocumentFragment {
  const fragment = document.createDocumentFragment();
  for (let i = 0; i < count; i += 1) {
    const p = document.createElement('p');
    p.textContent = `${i} `.padEnd(SLICE_WEIGHT / 10, '.');
    fragment.append(p);
  }
  return fragment;
}

const numbers = (element: Element) => [...element.children].map((p) => Number.parseInt(p.textContent!, 10));
const upTo = (n: number) => Array.from({ length: n }, (_, i) => i);

describe('insertInSlices', () => {
  it.each([
    { label: 'nothing', count: 0 },
    { label: 'less than a slice', count: 5 },
  ])('puts $label in at once, replacing what was there, and leaves nothing for later', ({ count }) => {
    const element = document.createElement('div');
    element.innerHTML = '<p>old</p>';
    const { frames, pending } = heldFrames();
    let done = 0;
    expect(insertInSlices(element, paragraphs(count), { frames, done: () => (done += 1) })).toBeNull();
    expect(numbers(element)).toEqual(upTo(count));
    expect([pending(), done]).toEqual([0, 0]);
  });

  it('puts the first slice in at once and one more per frame, in order, until done', () => {
    const element = document.createElement('div');
    element.innerHTML = '<p>old</p>';
    const { frames, runOne } = heldFrames();
    let done = 0;
    const cancel = insertInSlices(element, paragraphs(35), { frames, done: () => (done += 1) });
    expect(cancel).not.toBeNull();
    const seen = [element.children.length];
    while (runOne()) seen.push(element.children.length);
    // Each slice reaches its weight with its tenth paragraph.
    expect(seen).toEqual([10, 20, 30, 35]);
    expect(numbers(element)).toEqual(upTo(35));
    expect(done).toBe(1);
  });

  it('goes on at once until the first screen is covered', () => {
    const element = document.createElement('div');
    const { frames, runOne } = heldFrames();
    const cancel = insertInSlices(element, paragraphs(50), {
      frames,
      coversFirstScreen: () => element.children.length >= 25,
      done: () => {},
    });
    expect(cancel).not.toBeNull();
    expect(element.children).toHaveLength(30);
    runOne();
    expect(element.children).toHaveLength(40);
  });

  it('leaves the rest out once cancelled, and never reports it done', () => {
    const element = document.createElement('div');
    const { frames, runOne, pending } = heldFrames();
    let done = 0;
    const cancel = insertInSlices(element, paragraphs(40), { frames, done: () => (done += 1) })!;
    runOne();
    cancel();
    expect(pending()).toBe(0);
    expect(numbers(element)).toEqual(upTo(20));
    expect(done).toBe(0);
  });
});
