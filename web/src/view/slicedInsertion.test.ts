import { afterEach, describe, expect, it, vi } from 'vitest';
import { nextTask } from './nextTask';
import { animationFrames, FIRST_SLICE_WEIGHT, insertInSlices } from './slicedInsertion';
import { heldFrames } from './testing/heldFrames';

/** `count` paragraphs, each of about an eighth of the first slice's weight. */
function paragraphs(count: number): DocumentFragment {
  const fragment = document.createDocumentFragment();
  for (let i = 0; i < count; i += 1) {
    const p = document.createElement('p');
    p.textContent = `${i} `.padEnd(FIRST_SLICE_WEIGHT / 8, '.');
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

  it.each([
    // The first frame has no frame before it to go by; each later slice follows the last frame's cost.
    { label: 'as large as the one before after frames of the time aimed at', every: 45, sizes: [8, 8, 8, 8, 8] },
    { label: 'at most twice as large after quick frames', every: 10, sizes: [8, 8, 16, 31, 37] },
    { label: 'smaller, down to a floor, after slow frames', every: 400, sizes: [8, 8, 4, 4, 4] },
  ])('puts the first slice in at once and one more per frame, $label, until done', ({ every, sizes }) => {
    const element = document.createElement('div');
    element.innerHTML = '<p>old</p>';
    const { frames, runOne } = heldFrames();
    let done = 0;
    const cancel = insertInSlices(element, paragraphs(100), { frames, done: () => (done += 1) });
    expect(cancel).not.toBeNull();
    const counts = [element.children.length];
    while (counts.length < sizes.length && runOne(every)) counts.push(element.children.length);
    expect(counts.map((n, i) => n - (counts[i - 1] ?? 0))).toEqual(sizes);
    while (runOne(every));
    expect(numbers(element)).toEqual(upTo(100));
    expect(done).toBe(1);
  });

  it('goes on at once, in ever larger slices, until the first screen is covered, then per frame as from the start', () => {
    const element = document.createElement('div');
    const { frames, runOne } = heldFrames();
    const cancel = insertInSlices(element, paragraphs(50), {
      frames,
      coversFirstScreen: () => element.children.length >= 20,
      done: () => {},
    });
    expect(cancel).not.toBeNull();
    // 8, then 8 and 16 more.
    expect(element.children).toHaveLength(32);
    runOne();
    expect(element.children).toHaveLength(40);
  });

  it.each([
    { label: 'keeps what the element holds and puts a long rest after it', keep: true, count: 20, counts: [1, 9, 17, 21] },
    { label: 'keeps what the element holds and puts a short rest after it', keep: true, count: 3, counts: [1, 4] },
    { label: 'keeps what the element holds when nothing comes after it', keep: true, count: 0, counts: [1, 1] },
    { label: 'replaces what the element holds', keep: false, count: 20, counts: [1, 8, 16, 20] },
  ])('$label from the next frame on', ({ keep, count, counts }) => {
    const element = document.createElement('div');
    element.innerHTML = '<p>lead</p>';
    const { frames, runOne } = heldFrames();
    let done = 0;
    let started = 0;
    const slices = insertInSlices(element, paragraphs(count), {
      frames,
      keep,
      later: true,
      started: () => (started += 1),
      done: () => (done += 1),
    });
    expect(slices).not.toBeNull();
    expect(started).toBe(0);
    const seen = [element.children.length];
    while (runOne(45)) seen.push(element.children.length);
    expect(seen).toEqual(counts);
    expect(numbers(element)).toEqual(keep ? [Number.NaN, ...upTo(count)] : upTo(count));
    expect([started, done]).toEqual([1, 1]);
  });

  it('holds the first slices back while paused before they went in', () => {
    const element = document.createElement('div');
    element.innerHTML = '<p>lead</p>';
    const { frames, runOne, pending } = heldFrames();
    const slices = insertInSlices(element, paragraphs(0), { frames, later: true, done: () => {} })!;
    slices.pause();
    expect(pending()).toBe(0);
    expect(element.textContent).toBe('lead');
    slices.resume();
    while (runOne());
    expect(element.children).toHaveLength(0);
  });

  it('leaves the rest out while paused, and goes on with it once resumed, after the frame that shows it again', () => {
    const element = document.createElement('div');
    const { frames, runOne, pending } = heldFrames();
    let done = 0;
    const slices = insertInSlices(element, paragraphs(40), { frames, done: () => (done += 1) })!;
    runOne();
    slices.pause();
    expect(pending()).toBe(0);
    expect(numbers(element)).toEqual(upTo(16));
    slices.resume();
    runOne();
    expect(numbers(element)).toEqual(upTo(16));
    slices.pause();
    expect(pending()).toBe(0);
    slices.resume();
    while (runOne());
    expect(numbers(element)).toEqual(upTo(40));
    expect(done).toBe(1);
  });
});

describe('animationFrames', () => {
  afterEach(() => vi.restoreAllMocks());

  it("calls back in a task after the frame's own callbacks, with the frame's time, unless cancelled before that task", async () => {
    const frameCallbacks: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frameCallbacks.push(callback));
    const called: string[] = [];
    animationFrames.request((time) => called.push(`kept ${time}`));
    const cancelled = animationFrames.request(() => called.push('cancelled'));
    const beforeFrame = animationFrames.request(() => called.push('cancelled before its frame'));
    animationFrames.cancel(beforeFrame);
    for (const callback of frameCallbacks) callback(120);
    expect(called).toEqual([]);
    animationFrames.cancel(cancelled);
    await nextTask();
    await nextTask();
    expect(called).toEqual(['kept 120']);
  });
});
