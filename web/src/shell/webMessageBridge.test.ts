// The bridge that a message-only web view (WebView2) runs before every other page script: the
// page's own calling code, unchanged, talking to a fake of that web view's message channel.
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import bridge from './page-scripts/web-message-bridge.js?raw';
import { runPageScript } from './testPage';
import { invoke } from './ipc';

type Listener = (e: { data: unknown }) => void;

// The web view's side of the channel: what the page posted, and a way to answer.
const webview = {
  posted: [] as { text: string; files?: unknown[] }[],
  listeners: [] as Listener[],
  addEventListener(type: string, listener: Listener) {
    if (type === 'message') this.listeners.push(listener);
  },
  postMessage(text: string) {
    this.posted.push({ text });
  },
  postMessageWithAdditionalObjects(text: string, files: unknown[]) {
    this.posted.push({ text, files });
  },
  // Native answers as the host does: PostWebMessageAsJson, which the page receives parsed.
  send(message: unknown) {
    for (const l of this.listeners) l({ data: message });
  },
};

// The id the bridge gave the last posted call, and the call's text.
function lastCall() {
  const { text } = webview.posted[webview.posted.length - 1];
  const space = text.indexOf(' ');
  return { id: Number(text.slice(0, space)), text: text.slice(space + 1) };
}

beforeAll(() => {
  (window as unknown as { chrome: unknown }).chrome = { webview };
  new Function(bridge)();
  runPageScript('eventRegistry');
});

beforeEach(() => {
  webview.posted.length = 0;
});

describe('calls', () => {
  it('posts each call under a new id and resolves it with the reply of that id', async () => {
    const first = invoke('app|version');
    const one = lastCall();
    const second = invoke('file_exists', { path: 'C:\\a.md' });
    const two = lastCall();
    expect(one.text).toBe(JSON.stringify({ cmd: 'app|version', args: {} }));
    expect(two.text).toBe(JSON.stringify({ cmd: 'file_exists', args: { path: 'C:\\a.md' } }));
    expect(two.id).not.toBe(one.id);
    // Answers come back in any order; a reply under an unknown id settles nothing.
    webview.send({ id: 999_999, ok: 'stray' });
    webview.send({ id: two.id, ok: false });
    webview.send({ id: one.id, ok: '0.5.9' });
    await expect(second).resolves.toBe(false);
    await expect(first).resolves.toBe('0.5.9');
  });

  it.each([
    { label: 'null', ok: null },
    { label: 'an object', ok: { path: 'C:\\a.md', text: '# A' } },
    { label: 'a long text', ok: 'x'.repeat(1 << 20) },
  ])('resolves with $label as sent', async ({ ok }) => {
    const answer = invoke('read_file', { path: 'C:\\a.md' });
    webview.send({ id: lastCall().id, ok });
    await expect(answer).resolves.toEqual(ok);
  });

  it('gives the page the plain error text, as on WebKitGTK', async () => {
    const direct = window.webkit!.messageHandlers!.nerith!.postMessage('{"cmd":"x","args":{}}');
    webview.send({ id: lastCall().id, error: 'Command x not found' });
    await expect(direct).rejects.toEqual(new Error('Command x not found'));

    const answer = invoke('read_file', { path: 'C:\\missing.md' });
    webview.send({ id: lastCall().id, error: 'read file: not found (os error 2)' });
    await expect(answer).rejects.toBe('read file: not found (os error 2)');
  });

  it('refuses a message that is not text without posting it', async () => {
    const handler = window.webkit!.messageHandlers!.nerith!;
    await expect(handler.postMessage({ cmd: 'x' } as unknown as string)).rejects.toEqual(
      new Error('invalid IPC message: expected JSON text'),
    );
    expect(webview.posted).toEqual([]);
  });

  it('cannot be replaced by the page', () => {
    const before = window.webkit;
    expect(() => {
      (window as unknown as { webkit: unknown }).webkit = {};
    }).toThrow();
    expect(window.webkit).toBe(before);
  });
});

describe('events', () => {
  it("hands the native side's events to the page's listeners", () => {
    const seen: unknown[] = [];
    // The registry's own form of add: (event, handler) gives an id of its own.
    const registry = window.__nerithEvents as unknown as {
      add(event: string, handler: (e: { payload: unknown }) => void): number;
    };
    const id = registry.add('document-changed', (e) => seen.push(e.payload));
    webview.send({ event: 'document-changed', payload: { path: 'C:\\a.md' } });
    webview.send({ event: 'other', payload: 1 });
    window.__nerithEvents!.remove(id);
    webview.send({ event: 'document-changed', payload: 'after removal' });
    expect(seen).toEqual([{ path: 'C:\\a.md' }]);
  });
});

describe('file drops', () => {
  // jsdom has no DragEvent; an event with the fields the bridge reads stands in.
  function drag(type: string, target: EventTarget, types: string[], at = { x: 5, y: 6 }, files: unknown[] = []) {
    const e = new Event(type, { bubbles: true, cancelable: true });
    Object.assign(e, { clientX: at.x, clientY: at.y, dataTransfer: { types, files, dropEffect: 'none' } });
    target.dispatchEvent(e);
    return e;
  }

  it('reports a drag of files over the page and the drop with its files', () => {
    const outer = document.createElement('div');
    const inner = document.createElement('span');
    outer.appendChild(inner);
    document.body.appendChild(outer);
    const files = [{ name: 'a.md' }, { name: 'b.md' }];
    const prevented = [
      drag('dragenter', outer, ['Files'], { x: 1, y: 2 }),
      drag('dragover', outer, ['Files'], { x: 3, y: 4 }),
      // Moving onto a child element leaves the parent but not the window.
      drag('dragenter', inner, ['Files']),
      drag('dragleave', outer, ['Files']),
      drag('drop', inner, ['Files'], { x: 7, y: 8 }, files),
    ].map((e) => e.defaultPrevented);
    expect(prevented).toEqual([true, true, true, false, true]);
    expect(webview.posted).toEqual([
      { text: 'file-drop {"type":"over","x":1,"y":2}' },
      { text: 'file-drop {"type":"over","x":3,"y":4}' },
      { text: 'file-drop {"type":"over","x":5,"y":6}' },
      { text: 'file-drop {"type":"drop","x":7,"y":8}', files },
    ]);
    outer.remove();
  });

  it('reports leaving once the drag is out of every element', () => {
    drag('dragenter', document.body, ['Files']);
    drag('dragleave', document.body, ['Files'], { x: 0, y: 9 });
    drag('dragleave', document.body, ['Files']);
    expect(webview.posted.map((m) => m.text)).toEqual(['file-drop {"type":"over","x":5,"y":6}', 'file-drop {"type":"leave","x":0,"y":9}']);
  });

  it('leaves a drag of anything but files to the page', () => {
    const events = ['dragenter', 'dragover', 'dragleave', 'drop'].map((type) => drag(type, document.body, ['text/plain']));
    expect(events.map((e) => e.defaultPrevented)).toEqual([false, false, false, false]);
    expect(webview.posted).toEqual([]);
  });
});

describe('other web views', () => {
  it.each([
    { label: 'no message channel (WebKitGTK)', page: { webkit: { own: true } } },
    { label: "a channel beside WebKit's own handlers", page: { webkit: { own: true }, chrome: { webview } } },
    { label: 'no channel and no handlers', page: {} as Record<string, unknown> },
  ])('leaves the page alone with $label', ({ page }) => {
    const before = { ...page };
    const addEventListener = vi.fn();
    new Function('window', bridge)({ ...page, addEventListener });
    expect(addEventListener).not.toHaveBeenCalled();
    expect(page).toEqual(before);
  });
});
