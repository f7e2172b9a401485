// The facilities' injected scripts, run in a page with a fake native side.
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { fakeNative, runPageScript } from './testPage';

beforeAll(() => {
  runPageScript('shellOpen');
  runPageScript('urlOpener');
  runPageScript('dialog');
});

afterEach(() => {
  document.body.innerHTML = '';
});

interface Link {
  href?: string;
  target?: string;
}

// Clicks a span inside a new link; returns the calls that reached native and whether the click's
// default action was prevented.
async function click(link: Link, init: MouseEventInit = {}, pagePrevents = false) {
  const native = fakeNative();
  const a = document.createElement('a');
  if (link.href !== undefined) a.setAttribute('href', link.href);
  if (link.target) a.target = link.target;
  const inner = document.createElement('span');
  a.appendChild(inner);
  document.body.appendChild(a);
  if (pagePrevents) a.addEventListener('click', (e) => e.preventDefault(), { once: true });
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...init });
  // Registered after the scripts' listeners, so it sees their decision; it then keeps jsdom from
  // trying to navigate.
  let prevented = false;
  const record = (e: Event) => {
    prevented = e.defaultPrevented;
    e.preventDefault();
  };
  window.addEventListener('click', record, { once: true });
  inner.dispatchEvent(event);
  await Promise.resolve();
  return { calls: native.calls, prevented };
}

describe('link clicks', () => {
  it.each([
    {
      label: '_blank https link goes to the shell facility only',
      link: { href: 'https://example.org/a', target: '_blank' },
      init: {},
      calls: [{ cmd: 'shell|open', args: { path: 'https://example.org/a' } }],
    },
    {
      label: '_blank mailto link goes to the shell facility',
      link: { href: 'mailto:a@b.org', target: '_blank' },
      init: {},
      calls: [{ cmd: 'shell|open', args: { path: 'mailto:a@b.org' } }],
    },
    {
      label: 'Ctrl-click on a plain https link goes to the URL opener',
      link: { href: 'https://example.org/' },
      init: { ctrlKey: true },
      calls: [{ cmd: 'opener|open_url', args: { url: 'https://example.org/' } }],
    },
    {
      label: 'Shift-click on a tel link goes to the URL opener',
      link: { href: 'tel:12345' },
      init: { shiftKey: true },
      calls: [{ cmd: 'opener|open_url', args: { url: 'tel:12345' } }],
    },
    {
      label: 'plain click on a plain link stays with the web view',
      link: { href: 'https://example.org/' },
      init: {},
      calls: [],
    },
    {
      label: '_blank ftp link stays with the web view',
      link: { href: 'ftp://example.org/f', target: '_blank' },
      init: {},
      calls: [],
    },
    {
      label: 'Ctrl-click on an ftp link stays with the web view',
      link: { href: 'ftp://example.org/f' },
      init: { ctrlKey: true },
      calls: [],
    },
    {
      label: 'Ctrl+Alt click is passed over',
      link: { href: 'https://example.org/' },
      init: { ctrlKey: true, altKey: true },
      calls: [],
    },
    {
      label: 'Ctrl-click with the middle button is passed over',
      link: { href: 'https://example.org/' },
      init: { ctrlKey: true, button: 1 },
      calls: [],
    },
    {
      label: 'link without an address is passed over',
      link: { target: '_blank' },
      init: { ctrlKey: true },
      calls: [],
    },
  ])('$label', async ({ link, init, calls }) => {
    const result = await click(link, init);
    expect(result.calls).toEqual(calls);
    expect(result.prevented).toBe(calls.length > 0);
  });

  it('a click the page already handled reaches neither facility', async () => {
    const handled = await click({ href: 'https://example.org/', target: '_blank' }, {}, true);
    expect(handled.calls).toEqual([]);
    const ctrl = await click({ href: 'https://example.org/' }, { ctrlKey: true }, true);
    expect(ctrl.calls).toEqual([]);
  });
});

describe('alert and confirm', () => {
  it('alert sends its text to the message command and returns at once', () => {
    let answered = false;
    const native = fakeNative(() => new Promise((r) => setTimeout(() => r((answered = true)), 50)));
    expect(window.alert(42 as unknown as string)).toBeUndefined();
    expect(answered).toBe(false);
    window.alert();
    expect(native.calls).toEqual([
      { cmd: 'dialog|message', args: { message: '42' } },
      { cmd: 'dialog|message', args: { message: '' } },
    ]);
  });

  it('confirm asks the confirm command and its promise carries the refusal', async () => {
    const native = fakeNative(() => {
      throw 'Command dialog|confirm not allowed by ACL';
    });
    const answer = window.confirm('Sure?') as unknown as Promise<boolean>;
    await expect(answer).rejects.toThrow('Command dialog|confirm not allowed by ACL');
    expect(native.calls).toEqual([{ cmd: 'dialog|confirm', args: { message: 'Sure?' } }]);
  });
});
