// No render waits on one that will not be shown, and none stays pending.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AbandonableRender } from './backgroundRenderer';
import type { RenderedMarkdown } from './markdownProcessor';
import { createRenderQueue, renderDeadlineMs } from './renderQueue';

interface HeldRun {
  text: string;
  resolve(result: RenderedMarkdown): void;
  ended: string | null;
}

/** Renders that settle only when the test answers them, or when they are ended. */
function heldRenders() {
  const runs: HeldRun[] = [];
  const render: AbandonableRender = (text) => {
    let reject!: (e: Error) => void;
    const run: HeldRun = { text, resolve: () => {}, ended: null };
    const result = new Promise<RenderedMarkdown>((resolve, rejectWith) => {
      run.resolve = resolve;
      reject = rejectWith;
    });
    runs.push(run);
    return {
      result,
      abandon: (reason) => {
        run.ended = reason.message;
        reject(reason);
      },
    };
  };
  return { runs, render };
}

const html = (text: string) => ({ html: `<p>${text}</p>`, headings: [] });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the render queue', () => {
  it('starts a new document at once beside a render that is still wanted', async () => {
    const { runs, render } = heldRenders();
    const queue = createRenderQueue(render);
    const long = queue('long document', () => true);
    const other = queue('other tab', () => true);
    await vi.advanceTimersByTimeAsync(0);
    expect(runs.map((r) => r.text)).toEqual(['long document', 'other tab']);
    runs[1].resolve(html('other tab'));
    expect(await other).toEqual(html('other tab'));
    runs[0].resolve(html('long document'));
    expect(await long).toEqual(html('long document'));
    expect(runs.map((r) => r.ended)).toEqual([null, null]);
  });

  it('ends a render whose text is no longer wanted, and the newest goes next; texts overtaken meanwhile never start', async () => {
    const { runs, render } = heldRenders();
    const queue = createRenderQueue(render);
    let wanted = 'first';
    const current = (text: string) => () => wanted === text;
    const first = queue('first', current('first'));
    await vi.advanceTimersByTimeAsync(0);
    wanted = 'second';
    const second = queue('second', current('second'));
    wanted = 'third';
    const third = queue('third', current('third'));
    await vi.advanceTimersByTimeAsync(0);
    expect(runs.map((r) => r.text)).toEqual(['first']);
    // A moment to finish, then it is ended with its worker.
    await vi.runOnlyPendingTimersAsync();
    expect(runs[0].ended).toMatch(/no longer wanted/);
    expect(await first).toBeNull();
    expect(await second).toBeNull();
    expect(runs.map((r) => r.text)).toEqual(['first', 'third']);
    runs[1].resolve(html('third'));
    expect(await third).toEqual(html('third'));
  });

  it('lets a render no longer wanted finish if it does within the grace, without ending it', async () => {
    const { runs, render } = heldRenders();
    const queue = createRenderQueue(render, 1000);
    let wanted = 'old';
    const old = queue('old', () => wanted === 'old');
    await vi.advanceTimersByTimeAsync(0);
    wanted = 'new';
    const newer = queue('new', () => wanted === 'new');
    runs[0].resolve(html('old'));
    expect(await old).toBeNull();
    await vi.advanceTimersByTimeAsync(0);
    expect(runs.map((r) => [r.text, r.ended])).toEqual([
      ['old', null],
      ['new', null],
    ]);
    runs[1].resolve(html('new'));
    expect(await newer).toEqual(html('new'));
  });

  it('ends a render that outlives its deadline: it fails, and the next render is not held by it', async () => {
    const { runs, render } = heldRenders();
    const queue = createRenderQueue(render);
    const stuck = queue('$$\\sqrt{', () => true);
    const failed = expect(stuck).rejects.toThrow(/no result within/);
    await vi.advanceTimersByTimeAsync(renderDeadlineMs('$$\\sqrt{'));
    await failed;
    expect(runs[0].ended).toMatch(/no result within/);
    const next = queue('next', () => true);
    await vi.advanceTimersByTimeAsync(0);
    runs[1].resolve(html('next'));
    expect(await next).toEqual(html('next'));
  });

  it('gives a longer text a longer deadline', () => {
    expect(renderDeadlineMs('x'.repeat(50_000_000))).toBeGreaterThan(renderDeadlineMs('x'));
  });
});
