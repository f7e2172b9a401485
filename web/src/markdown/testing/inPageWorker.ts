// A stand-in for the page's Markdown worker in page tests, where the DOM has no workers: the real
// worker code runs in the test's thread behind a real message channel, so every request and result
// is copied across it as between the page and a worker.
import { renderMarkdown } from '../markdownProcessor';
import { renderPart } from '../partRenderer';
import { serveRenders, type RenderPort } from '../renderPort';

export class InPageWorker implements RenderPort {
  onmessage: ((event: MessageEvent) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  private readonly channel = new MessageChannel();

  constructor() {
    serveRenders(this.channel.port2 as unknown as RenderPort, renderMarkdown, renderPart);
    this.channel.port1.onmessage = (event) => this.onmessage?.(event);
  }

  postMessage(message: unknown): void {
    this.channel.port1.postMessage(message);
  }

  terminate(): void {
    this.channel.port1.close();
    this.channel.port2.close();
  }
}
