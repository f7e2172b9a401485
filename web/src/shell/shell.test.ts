import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { app, convertFileSrc, invoke, listen, loadStore, onFileDrop, openUrl, path, Store, unlisten } from '.';
import { fakeNative, runPageScript, type Call } from './testPage';

beforeAll(() => runPageScript('eventRegistry'));

let nextId = 1;
beforeEach(() => {
  nextId = 1;
  delete window.webkit;
});

describe('invoke', () => {
  it('posts the command and its arguments as one JSON text and returns the reply', async () => {
    const native = fakeNative(() => ({ ok: 1 }));
    await expect(invoke('read_file', { path: '/a.md' })).resolves.toEqual({ ok: 1 });
    expect(native.postMessage).toHaveBeenCalledWith('{"cmd":"read_file","args":{"path":"/a.md"}}');
  });

  it('rejects with the plain error text the native side sent', async () => {
    fakeNative(() => {
      throw 'Command window|close not allowed by ACL';
    });
    await expect(invoke('window|close')).rejects.toBe('Command window|close not allowed by ACL');
  });

  it('rejects when the page runs outside the shell', async () => {
    await expect(invoke('app|version')).rejects.toBe('native bridge is not available');
  });
});

// A native side that accepts listeners and numbers them.
function eventNative(refuse?: string) {
  return fakeNative((call: Call) => {
    if (call.cmd === 'event|listen') {
      if (refuse) throw refuse;
      return nextId++;
    }
    return null;
  });
}

describe('listen', () => {
  it('registers with the native side and receives the events delivered to the page', async () => {
    const native = eventNative();
    const seen: unknown[] = [];
    const stop = await listen<string>('file-changed', (e) => seen.push([e.event, e.payload]));
    expect(native.calls).toEqual([{ cmd: 'event|listen', args: { event: 'file-changed', target: { kind: 'Any' } } }]);
    window.__nerithEmit!('file-changed', '/docs/a.md');
    window.__nerithEmit!('file-association-open', '/docs/b.md');
    expect(seen).toEqual([['file-changed', '/docs/a.md']]);

    unlisten(stop);
    unlisten(stop);
    window.__nerithEmit!('file-changed', '/docs/a.md');
    expect(seen).toHaveLength(1);
    expect(native.calls.slice(1)).toEqual([{ cmd: 'event|unlisten', args: { event: 'file-changed', eventId: 1 } }]);
  });

  it('keeps delivering to the other handlers when one throws', async () => {
    eventNative();
    const seen: number[] = [];
    await listen('tick', () => {
      throw new Error('handler failed');
    });
    await listen<number>('tick', (e) => seen.push(e.payload));
    const error = console.error;
    console.error = () => {};
    window.__nerithEmit!('tick', 7);
    console.error = error;
    expect(seen).toEqual([7]);
  });

  it('keeps registrations made without the native side apart from those made through it', async () => {
    eventNative();
    const seen: string[] = [];
    const add = window.__nerithEvents!.add as unknown as (e: string, h: () => void) => number;
    const own = add('tock', () => seen.push('own'));
    const stop = await listen('tock', () => seen.push('shell'));
    expect(own).toBeLessThan(0);
    const emitted = () => {
      seen.length = 0;
      window.__nerithEmit!('tock', null);
      return [...seen].sort();
    };
    expect(emitted()).toEqual(['own', 'shell']);
    stop();
    expect(emitted()).toEqual(['own']);
    window.__nerithEvents!.remove(own);
    expect(emitted()).toEqual([]);
  });

  it('registers nothing when the native side refuses', async () => {
    eventNative('Command event|listen not allowed by ACL');
    let called = false;
    await expect(listen('x', () => (called = true))).rejects.toBe('Command event|listen not allowed by ACL');
    window.__nerithEmit!('x', null);
    expect(called).toBe(false);
  });

  it('takes the file drops of its own window', async () => {
    const native = eventNative();
    const drops: unknown[] = [];
    await onFileDrop((p) => drops.push(p));
    expect(native.calls[0].args).toEqual({
      event: 'file-drop',
      target: { kind: 'Window', label: 'main' },
    });
    const drop = { type: 'drop', paths: ['/docs/a.md', '/docs/b.png'], position: { x: 3, y: 4 } };
    window.__nerithEmit!('file-drop', { type: 'over', paths: [], position: { x: 1, y: 2 } });
    window.__nerithEmit!('file-drop', drop);
    expect(drops).toEqual([{ type: 'over', paths: [], position: { x: 1, y: 2 } }, drop]);
  });
});

describe('settings store', () => {
  it('loads a handle and reads, writes and saves through it', async () => {
    const stored: Record<string, unknown> = { theme: { value: 'light' } };
    const native = fakeNative((call) => {
      const a = call.args as { key: string; value: unknown };
      switch (call.cmd) {
        case 'store|load':
          return 4;
        case 'store|get':
          return a.key in stored ? [stored[a.key], true] : [null, false];
        case 'store|set':
          stored[a.key] = a.value;
          return null;
        default:
          return null;
      }
    });
    const store = await loadStore('store.json');
    expect(native.calls[0]).toEqual({
      cmd: 'store|load',
      args: { path: 'store.json', options: { autoSave: false, defaults: {} } },
    });
    await expect(store.get('theme')).resolves.toEqual({ value: 'light' });
    await expect(store.get('fontSize')).resolves.toBeUndefined();
    await store.set('fontSize', { value: 18 });
    await expect(store.get('fontSize')).resolves.toEqual({ value: 18 });
    await store.save();
    expect(native.calls.at(-1)).toEqual({ cmd: 'store|save', args: { rid: 4 } });
  });

  it('says on the console where a damaged file was set aside, and uses the store', async () => {
    const notice = 'settings file /d/store.json is not valid JSON; moved aside to /d/store.json.damaged-x';
    const native = fakeNative((call) => (call.cmd === 'store|load' ? { rid: 9, notice } : null));
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = await loadStore('store.json');
    expect(errors).toHaveBeenCalledWith(notice);
    errors.mockRestore();
    await store.save();
    expect(native.calls.at(-1)).toEqual({ cmd: 'store|save', args: { rid: 9 } });
  });

  it('gives a stored null as null, not as absent', async () => {
    fakeNative(() => [null, true]);
    await expect(new Store(1).get('k')).resolves.toBeNull();
  });
});

describe('small facilities', () => {
  it('send their arguments under the names the native side reads', async () => {
    const native = fakeNative((call) => (call.cmd === 'app|version' ? '0.5.9' : '/r'));
    await expect(app.getVersion()).resolves.toBe('0.5.9');
    await path.resolve('/docs', '../img/a.png');
    await path.dirname('/docs/a.md');
    await openUrl('https://example.org');
    expect(native.calls).toEqual([
      { cmd: 'app|version', args: {} },
      { cmd: 'path|resolve', args: { paths: ['/docs', '../img/a.png'] } },
      { cmd: 'path|dirname', args: { path: '/docs/a.md' } },
      { cmd: 'opener|open_url', args: { url: 'https://example.org' } },
    ]);
  });

  it.each([
    { label: 'plain path', path: '/docs/a.png', url: 'asset://localhost/%2Fdocs%2Fa.png' },
    {
      label: 'spaces, percent and hash',
      path: '/my docs/50% #1.png',
      url: 'asset://localhost/%2Fmy%20docs%2F50%25%20%231.png',
    },
    { label: 'non-ASCII', path: '/Übersicht/ß.svg', url: 'asset://localhost/%2F%C3%9Cbersicht%2F%C3%9F.svg' },
    { label: 'question mark', path: '/a?b.png', url: 'asset://localhost/%2Fa%3Fb.png' },
  ])('convertFileSrc encodes a $label into one path segment', ({ path: p, url }) => {
    expect(convertFileSrc(p)).toBe(url);
  });
});
