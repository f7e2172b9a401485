// A jump whose target moves once the sections around it are laid out is put right when the
// scroll has come to rest, and left alone once the reader takes over.
import { afterEach, describe, expect, it } from 'vitest';
import { jumpTo } from './settledScroll';
import { heldFrames } from './testing/heldFrames';

const VIEW = 500;

/**
 * A scroll area of VIEW pixels over a target `at` pixels down the content; `grow` moves the
 * target down, as a section above it laid out at a size other than the one it remembered.
 */
function scrollArea(at: number, content = 100_000) {
  const scroller = document.createElement('div');
  scroller.style.overflowY = 'auto';
  const target = document.createElement('p');
  scroller.append(target);
  document.body.append(scroller);
  let top = 0;
  let shift = 0;
  Object.defineProperties(scroller, {
    scrollTop: { get: () => top, set: (v: number) => (top = Math.round(Math.max(0, Math.min(content - VIEW, v)))) },
    scrollHeight: { get: () => content },
    clientHeight: { get: () => VIEW },
  });
  scroller.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: 0, width: 800, height: VIEW });
  target.getBoundingClientRect = () => DOMRect.fromRect({ x: 0, y: at + shift - top, width: 800, height: 20 });
  // The engine's own jump goes by the sizes it has now.
  target.scrollIntoView = (options?: boolean | ScrollIntoViewOptions) => {
    const block = typeof options === 'object' ? options.block : 'start';
    scroller.scrollTop = at + shift - (block === 'center' ? VIEW / 2 - 10 : 0);
  };
  return { scroller, target, top: () => top, grow: (by: number) => (shift += by) };
}

afterEach(() => {
  document.body.replaceChildren();
});

describe('a jump into a long document', () => {
  it.each([
    ['start', 0],
    ['center', VIEW / 2 - 10],
  ] as const)('puts its target back at the %s once a section above it took its real size', (block, offset) => {
    const area = scrollArea(40_000);
    const { frames, runOne } = heldFrames();
    jumpTo(area.target, { behavior: 'smooth', block }, frames);
    expect(area.top()).toBe(40_000 - offset);
    area.grow(120);
    while (area.top() === 40_000 - offset && runOne());
    expect(area.top()).toBe(40_120 - offset);
    // A section that the correction brings into view moves it again: put back again.
    area.grow(-30);
    while (runOne());
    expect(area.top()).toBe(40_090 - offset);
  });

  it('stops where the content ends, and once the reader scrolls', () => {
    const area = scrollArea(99_900);
    const held = heldFrames();
    jumpTo(area.target, { block: 'start' }, held.frames);
    while (held.runOne());
    expect(area.top()).toBe(100_000 - VIEW);

    const other = scrollArea(30_000);
    const { frames, runOne, pending } = heldFrames();
    jumpTo(other.target, { block: 'start' }, frames);
    window.dispatchEvent(new WheelEvent('wheel'));
    other.grow(200);
    expect(pending()).toBe(0);
    expect(runOne()).toBe(false);
    expect(other.top()).toBe(30_000);
  });

  it('gives up the one before when another jump begins', () => {
    const first = scrollArea(10_000);
    const second = scrollArea(20_000);
    const { frames, runOne } = heldFrames();
    jumpTo(first.target, { block: 'start' }, frames);
    jumpTo(second.target, { block: 'start' }, frames);
    first.grow(50);
    second.grow(70);
    while (runOne());
    expect([first.top(), second.top()]).toEqual([10_000, 20_070]);
  });
});
