// @vitest-environment node
// The worker path: documents go through a real message channel to the worker's code and back, and
// must come out exactly as the processor gives them in the page's own thread.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { MessageChannel } from 'node:worker_threads';
import { renderMarkdown } from './markdownProcessor';
import { recyclingWorker, usableCores, workerCount, workerPool, type RenderWorker } from './backgroundRenderer';
import { connectWorker, serveRenders, type PagePort, type Render, type RenderPort } from './renderPort';

const FIXTURES = fileURLToPath(new URL('../../test/fixtures/markdown', import.meta.url));
const fixtures = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => [d.name, readFileSync(join(FIXTURES, d.name, 'input.md'), 'utf8')]);

/** The page's end and the worker's end of one channel; `close` ends both. */
function workerChannel(render: Render = renderMarkdown) {
  const { port1, port2 } = new MessageChannel();
  const onWorker = { postMessage: (m: unknown) => port2.postMessage(m), onmessage: null } as RenderPort;
  port2.on('message', (data) => onWorker.onmessage?.({ data } as MessageEvent));
  serveRenders(onWorker, render);
  const page: PagePort = { postMessage: (m) => port1.postMessage(m), onmessage: null, onerror: null };
  port1.on('message', (data) => page.onmessage?.({ data } as MessageEvent));
  return { page, render: connectWorker(page).render, close: () => port1.close() };
}

describe('rendering through the worker channel', () => {
  let channel: ReturnType<typeof workerChannel>;
  beforeEach(() => (channel = workerChannel()));
  afterEach(() => channel.close());

  it.each(fixtures)('%s gives the same HTML and headings as in the page', async (_name, input) => {
    expect(await channel.render(input)).toEqual(await renderMarkdown(input));
  });

  it('pairs each result with its own request when several are in flight', async () => {
    const docs = ['# One', '## Two\n\n## Two', '', '$x$ and `code`'];
    expect(await Promise.all(docs.map(channel.render))).toEqual(await Promise.all(docs.map(renderMarkdown)));
  });
});

describe('failures on the worker side', () => {
  it('rejects with the error text of a failed render', async () => {
    const channel = workerChannel(() => Promise.reject(new Error('processor: boom')));
    await expect(channel.render('x')).rejects.toThrow('processor: boom');
    channel.close();
  });

  it('fails every waiting and every later request when the worker itself fails', async () => {
    const channel = workerChannel(() => new Promise(() => {}));
    const waiting = [channel.render('a'), channel.render('b')];
    channel.page.onerror!({ message: 'Module script failed to load' } as ErrorEvent);
    for (const request of [...waiting, channel.render('c')])
      await expect(request).rejects.toThrow('markdown worker: Module script failed to load');
    channel.close();
  });
});

describe('the worker is ended once it has been idle after rendering', () => {
  /** Workers whose renders answer at once, each answer naming the worker that gave it. */
  function workers() {
    const started: { worker: RenderWorker; ended: boolean }[] = [];
    const start = () => {
      const number = started.length;
      const entry = { ended: false, worker: null as unknown as RenderWorker };
      const inside: RenderPort = {
        postMessage: (m) => queueMicrotask(() => entry.worker.onmessage?.({ data: m } as MessageEvent)),
        onmessage: null,
      };
      serveRenders(inside, async (text) => ({ html: `${text} by ${number}`, headings: [] }));
      entry.worker = {
        postMessage: (m) => queueMicrotask(() => inside.onmessage?.({ data: m } as MessageEvent)),
        onmessage: null,
        onerror: null,
        terminate: () => void (entry.ended = true),
      };
      started.push(entry);
      return entry.worker;
    };
    return { started, start };
  }

  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps one worker for renders in quick succession and ends it after the pause', async () => {
    const { started, start } = workers();
    const render = recyclingWorker(start, 2000).render;
    expect(started).toHaveLength(1);
    expect((await render('a')).html).toBe('a by 0');
    await vi.advanceTimersByTimeAsync(1999);
    expect((await render('b')).html).toBe('b by 0');
    await vi.advanceTimersByTimeAsync(1999);
    expect(started.map((w) => w.ended)).toEqual([false]);
    await vi.advanceTimersByTimeAsync(1);
    // A document opened to be read leaves no worker waiting.
    expect(started.map((w) => w.ended)).toEqual([true]);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(started).toHaveLength(1);
  });

  it('keeps a fresh worker ready once a render has had to wait for one to start', async () => {
    const { started, start } = workers();
    const render = recyclingWorker(start, 2000).render;
    await render('a');
    await vi.advanceTimersByTimeAsync(2000);
    expect((await render('b')).html).toBe('b by 1');
    await vi.advanceTimersByTimeAsync(2000);
    expect(started.map((w) => w.ended)).toEqual([true, true, false]);
    expect((await render('c')).html).toBe('c by 2');
    await vi.advanceTimersByTimeAsync(2000);
    // Worker 3 has rendered nothing and stays.
    await vi.advanceTimersByTimeAsync(60_000);
    expect(started.map((w) => w.ended)).toEqual([true, true, true, false]);
  });

  it('starts a helper only for work and ends it after the pause without starting another', async () => {
    const { started, start } = workers();
    const helper = recyclingWorker(start, 2000, false);
    expect(started).toHaveLength(0);
    expect((await helper.render('a')).html).toBe('a by 0');
    await vi.advanceTimersByTimeAsync(2000);
    expect(started.map((w) => w.ended)).toEqual([true]);
    expect((await helper.render('b')).html).toBe('b by 1');
    // However often it has had to be started, none is kept waiting.
    await vi.advanceTimersByTimeAsync(2000);
    expect(started.map((w) => w.ended)).toEqual([true, true]);
  });

  it('starts a prepared helper at once, gives it the work that follows, and ends one that got none', async () => {
    const { started, start } = workers();
    const helper = recyclingWorker(start, 0, false);
    helper.prepare();
    expect(started).toHaveLength(1);
    expect((await helper.render('a')).html).toBe('a by 0');
    await vi.advanceTimersByTimeAsync(0);
    expect(started.map((w) => w.ended)).toEqual([true]);
    helper.prepare();
    await vi.advanceTimersByTimeAsync(0);
    expect(started.map((w) => w.ended)).toEqual([true, true]);
  });

  it('keeps a fresh worker ready after one had to be started for a prepared document', async () => {
    const { started, start } = workers();
    const first = recyclingWorker(start, 2000);
    await first.render('a');
    await vi.advanceTimersByTimeAsync(2000);
    first.prepare();
    expect((await first.render('b')).html).toBe('b by 1');
    await vi.advanceTimersByTimeAsync(2000);
    expect(started.map((w) => w.ended)).toEqual([true, true, false]);
  });

  it('replaces a failed worker too', async () => {
    const { started, start } = workers();
    const render = recyclingWorker(start, 2000).render;
    started[0].worker.onerror!({ message: 'died' } as ErrorEvent);
    await expect(render('a')).rejects.toThrow('markdown worker: died');
    await vi.advanceTimersByTimeAsync(2000);
    expect((await render('b')).html).toBe('b by 1');
  });

  it('ends an abandoned worker at once, fails its render, and replaces the one kept ready', async () => {
    const { started, start } = workers();
    const worker = recyclingWorker(start, 2000);
    const inFlight = worker.render('long');
    worker.abandon(new Error('markdown worker: ended'));
    await expect(inFlight).rejects.toThrow('markdown worker: ended');
    expect(started.map((w) => w.ended)).toEqual([true, false]);
    expect((await worker.render('next')).html).toBe('next by 1');
  });

  it('gives each whole render a worker of its own while the others are busy, and takes back the given', async () => {
    const { started, start } = workers();
    const pool = workerPool(recyclingWorker(start, 2000), () => recyclingWorker(start, 0, false));
    const first = pool.acquire();
    const second = pool.acquire();
    expect((await second.renders.render('b')).html).toBe('b by 1');
    expect((await first.renders.render('a')).html).toBe('a by 0');
    second.release();
    expect((await pool.acquire().renders.render('c')).html).toMatch(/^c by [12]$/);
    expect(started.length).toBeLessThanOrEqual(3);
    first.abandon(new Error('ended'));
    expect(started[0].ended).toBe(true);
  });
});

describe('the worker count', () => {
  it.each([
    // What the shell tells the page wins over the engine's count, which ignores the affinity.
    [{ __nerithUsableCores: 2, navigator: { hardwareConcurrency: 8 } }, 2, 1],
    [{ __nerithUsableCores: 1, navigator: { hardwareConcurrency: 8 } }, 1, 1],
    [{ __nerithUsableCores: 3 }, 3, 2],
    // Without a usable word from the shell, the engine's count.
    [{ navigator: { hardwareConcurrency: 8 } }, 8, 4],
    [{ __nerithUsableCores: '16', navigator: { hardwareConcurrency: 3 } }, 3, 2],
    [{ __nerithUsableCores: 0, navigator: { hardwareConcurrency: 2 } }, 2, 1],
    [{}, 1, 1],
  ])('%o: %i cores, %i workers', (scope, cores, workers) => {
    expect(usableCores(scope)).toBe(cores);
    expect(workerCount(usableCores(scope))).toBe(workers);
  });

  it('leaves a core to the window and shares a document among a few workers at most', () => {
    expect(workerCount(64)).toBeGreaterThan(1);
    expect(workerCount(64)).toBeLessThan(64);
  });
});
