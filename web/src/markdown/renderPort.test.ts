// @vitest-environment node
// The worker path: documents go through a real message channel to the worker's code and back, and
// must come out exactly as the processor gives them in the page's own thread.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { MessageChannel } from 'node:worker_threads';
import { renderMarkdown } from './markdownProcessor';
import { connectRenders, serveRenders, type Render, type RenderPort } from './renderPort';

const FIXTURES = fileURLToPath(new URL('../../test/fixtures/markdown', import.meta.url));
const fixtures = readdirSync(FIXTURES, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => [d.name, readFileSync(join(FIXTURES, d.name, 'input.md'), 'utf8')]);

type PagePort = Parameters<typeof connectRenders>[0];

/** The page's end and the worker's end of one channel; `close` ends both. */
function workerChannel(render: Render = renderMarkdown) {
  const { port1, port2 } = new MessageChannel();
  const onWorker = { postMessage: (m: unknown) => port2.postMessage(m), onmessage: null } as RenderPort;
  port2.on('message', (data) => onWorker.onmessage?.({ data } as MessageEvent));
  serveRenders(onWorker, render);
  const page: PagePort = { postMessage: (m) => port1.postMessage(m), onmessage: null, onerror: null };
  port1.on('message', (data) => page.onmessage?.({ data } as MessageEvent));
  return { page, render: connectRenders(page), close: () => port1.close() };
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

  it('fails every waiting request when the worker itself fails', async () => {
    const channel = workerChannel(() => new Promise(() => {}));
    const waiting = [channel.render('a'), channel.render('b')];
    channel.page.onerror!({ message: 'Module script failed to load' } as ErrorEvent);
    for (const request of waiting) await expect(request).rejects.toThrow('markdown worker: Module script failed to load');
    channel.close();
  });
});
