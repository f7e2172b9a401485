import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useAppStore } from '../state';
import { DocumentView } from './DocumentView';
import { SearchBar } from './SearchBar';
import { showToast } from './Toast';
import { deferred, installFakeInvoke, openDocument, type FakeInvoke } from './testing/fakeInvoke';
import { shownDocument } from '../view/testing/panes';
import { installFakeSelection } from '../view/testing/fakeSelection';

const store = () => useAppStore.getState();

// jsdom lays nothing out: selections get the boxes the test gives them, keyed by their text.
const boxes = new Map<string, { left: number; top: number; width: number; height: number }[]>();
let native: FakeInvoke;
let scrolledTo: Element[];
const writeText = vi.fn<(text: string) => Promise<void>>();

beforeEach(() => {
  boxes.clear();
  native = installFakeInvoke();
  scrolledTo = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledTo.push(this);
  };
  Range.prototype.getClientRects = function (this: Range) {
    return (boxes.get(this.toString()) ?? []) as unknown as DOMRectList;
  };
  writeText.mockReset().mockResolvedValue(undefined);
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  installFakeSelection();
});

afterEach(() => {
  cleanup();
  native.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function showView(html: string, path = 'C:\\docs\\notes.md') {
  openDocument(path, html);
  useAppStore.setState({ searchVisible: true });
  const loadFile = vi.fn();
  const view = render(
    <>
      <SearchBar />
      <DocumentView loadFile={loadFile} />
    </>,
  );
  const documentElement = shownDocument(view.container)!;
  // Each tab's document stands in a pane of its own inside the view's container.
  const container = (documentElement.getRootNode() as ShadowRoot).host.parentElement!;
  return { view, documentElement, container, loadFile };
}

function selectText(element: Element, box?: { left: number; top: number; width: number; height: number }) {
  const range = document.createRange();
  range.selectNodeContents(element);
  const selection = window.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
  if (box) boxes.set(range.toString(), [box]);
}

const pinBoxes = (container: Element) => container.querySelectorAll('.pinned-selection');
const marks = (element: Element) => [...element.querySelectorAll('mark')].map((m) => m.dataset.search);

async function nextFrame() {
  await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
}

// Typing goes through a render per key; a loaded machine needs more than the default time.
describe('content', () => {
  // A document with a noscript is parsed as the page parses it; every other one away from the page.
  it.each([
    ['parsed away from the page', ''],
    ['parsed as the page parses it', '<noscript><meta http-equiv="refresh" content="0"></noscript>'],
  ])("keeps a document's meta http-equiv and base elements out of the page, %s", (_, extra) => {
    const before = document.baseURI;
    const { documentElement } = showView(
      `<meta http-equiv="refresh" content="0; url=nerith://localhost/index.html">` +
        `<meta http-equiv="Content-Security-Policy" content="img-src 'none'">` +
        `<base href="http://elsewhere.test/"><meta name="keep" content="1"><p><a href="notes.md">notes</a></p>${extra}`,
    );
    expect(documentElement.querySelectorAll('meta[http-equiv], base')).toHaveLength(0);
    expect(documentElement.querySelector('meta[name="keep"]')).not.toBeNull();
    expect(document.baseURI).toBe(before);
    expect(documentElement.querySelector('a')!.href).toBe(new URL('notes.md', before).href);
  });
});

describe('search marks', { timeout: 20_000 }, () => {
  it('feeds the count back: from 5 matches with the 4th current to 3 gives 1/3', async () => {
    const user = userEvent.setup();
    const { documentElement } = showView('<p>cats cats cats</p><p>cat cat</p>');
    const input = screen.getByPlaceholderText('Find in document...');
    expect(document.activeElement).toBe(input);

    await user.type(input, 'cat');
    expect(store()).toMatchObject({ searchMatches: 5, currentMatch: 1 });
    act(() => store().setCurrentMatch(4));
    expect(screen.getByText('4/5')).toBeTruthy();

    await user.type(input, 's');
    expect(store()).toMatchObject({ searchMatches: 3, currentMatch: 1 });
    expect(screen.getByText('1/3')).toBeTruthy();
    expect(marks(documentElement)).toEqual(['1', '2', '3']);

    await user.type(input, 'x');
    expect(store()).toMatchObject({ searchMatches: 0, currentMatch: 0 });
    expect(screen.getByText('0/0')).toBeTruthy();
  });

  it('moves with Enter and Shift+Enter, scrolls the current mark into view and clears on Escape', async () => {
    const user = userEvent.setup();
    const { documentElement } = showView('<p>one two one</p><p>one</p>');
    const input = screen.getByPlaceholderText('Find in document...');
    await user.type(input, 'one');
    await user.keyboard('{Enter}');
    expect(store().currentMatch).toBe(2);
    await nextFrame();
    expect(scrolledTo.at(-1)).toBe(documentElement.querySelector('mark[data-search="2"]'));
    expect(documentElement.querySelector<HTMLElement>('mark[data-search="2"]')!.style.backgroundColor).toBe('rgb(249, 115, 22)');

    await user.keyboard('{Shift>}{Enter}{Enter}{/Shift}');
    expect(store().currentMatch).toBe(3);
    await user.click(screen.getByRole('button', { name: 'Next match' }));
    expect(store().currentMatch).toBe(1);

    await user.click(input);
    await user.keyboard('{Escape}');
    expect(store()).toMatchObject({ searchVisible: false, searchQuery: '', searchMatches: 0, currentMatch: 0 });
    expect(documentElement.querySelector('mark')).toBeNull();
  });

  it('matches case only while "Aa" is on', async () => {
    const user = userEvent.setup();
    showView('<p>Word word</p>');
    await user.type(screen.getByPlaceholderText('Find in document...'), 'word');
    expect(store().searchMatches).toBe(2);
    const toggle = screen.getByTitle('Match Case');
    await user.click(toggle);
    expect(store()).toMatchObject({ searchCaseSensitive: true, searchMatches: 1 });
    expect(toggle.className).toContain('text-white');
    await user.click(screen.getByRole('button', { name: 'Close search' }));
    expect(store()).toMatchObject({ searchVisible: false, searchQuery: '' });
  });

  it('keeps the query and its marks when the bar is hidden another way', async () => {
    const { documentElement } = showView('<p>keep</p>');
    act(() => store().setSearchQuery('keep'));
    act(() => store().setSearchVisible(false));
    expect(marks(documentElement)).toEqual(['1']);
  });
});

describe('pinned selection and context menu', () => {
  const PIN = { left: 10, top: 10, width: 100, height: 20 };
  const FRESH = { left: 10, top: 100, width: 80, height: 20 };
  const OUTSIDE = { clientX: 400, clientY: 400 };

  function pinFirstParagraph() {
    const rendered = showView('<p id="a">pinned words</p><p id="b">fresh words</p>');
    selectText(rendered.documentElement.querySelector('#a')!, PIN);
    fireEvent.mouseUp(rendered.container, { button: 0 });
    return rendered;
  }

  it('pins a selection with a box per rectangle and keeps it when pressing on it', () => {
    const { container } = pinFirstParagraph();
    const box = pinBoxes(container);
    expect(box).toHaveLength(1);
    expect((box[0] as HTMLElement).style).toMatchObject({ left: '10px', top: '10px', width: '100px', height: '20px' });

    fireEvent.mouseDown(container, { button: 0, clientX: 7, clientY: 28 });
    expect(pinBoxes(container)).toHaveLength(1);
    fireEvent.mouseDown(container, { button: 0, ...OUTSIDE });
    expect(pinBoxes(container)).toHaveLength(0);
  });

  it.each([
    {
      label: 'a right click on the pin offers the pinned text and keeps the pin',
      prepare: (doc: Element) => selectText(doc.querySelector('#b')!, FRESH),
      at: { clientX: 20, clientY: 15 },
      copy: 'pinned words',
      pinAfter: PIN,
    },
    {
      label: 'a fresh selection elsewhere becomes the pin',
      prepare: (doc: Element) => selectText(doc.querySelector('#b')!, FRESH),
      at: OUTSIDE,
      copy: 'fresh words',
      pinAfter: FRESH,
    },
    {
      label: 'a right click elsewhere with nothing selected clears the boxes but offers the pinned text',
      prepare: () => window.getSelection()!.removeAllRanges(),
      at: OUTSIDE,
      copy: 'pinned words',
      pinAfter: null,
    },
  ])('$label', async ({ prepare, at, copy, pinAfter }) => {
    const { container, documentElement } = pinFirstParagraph();
    prepare(documentElement);
    fireEvent.contextMenu(container, at);

    const menu = screen.getByRole('menu');
    expect(menu.style).toMatchObject({ left: `${at.clientX}px`, top: `${at.clientY}px` });
    const boxesAfter = [...pinBoxes(container)].map((b) => Number.parseFloat((b as HTMLElement).style.top));
    expect(boxesAfter).toEqual(pinAfter ? [pinAfter.top] : []);

    fireEvent.click(within(menu).getByRole('menuitem', { name: 'Copy' }));
    expect(writeText).toHaveBeenCalledWith(copy);
    expect((await screen.findByRole('status')).textContent).toBe('Copied');
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('offers no "Copy" and no separator with neither a pin nor a selection', () => {
    const { container } = showView('<p>text</p>');
    fireEvent.contextMenu(container, OUTSIDE);
    const menu = screen.getByRole('menu');
    expect(
      within(menu)
        .getAllByRole('menuitem')
        .map((item) => item.textContent),
    ).toEqual(['Refresh document', 'Save as Markdown...', 'Print']);
    expect(within(menu).queryByRole('separator')).toBeNull();
  });

  it('keeps the selection on a press inside the menu and closes on a scroll or a press outside', () => {
    const { container } = pinFirstParagraph();
    fireEvent.contextMenu(container, { clientX: 20, clientY: 15 });
    const pressInMenu = fireEvent.mouseDown(screen.getByRole('menu'), { button: 0 });
    expect(pressInMenu).toBe(false);
    expect(screen.getByRole('menu')).toBeTruthy();
    expect(pinBoxes(container)).toHaveLength(1);

    fireEvent.scroll(shownDocument()!);
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.contextMenu(container, { clientX: 20, clientY: 15 });
    fireEvent.mouseDown(container, { button: 0, clientX: 20, clientY: 15 });
    expect(screen.queryByRole('menu')).toBeNull();
  });

  it('clears the pin and closes the menu when another tab is shown', () => {
    const { container } = pinFirstParagraph();
    fireEvent.contextMenu(container, { clientX: 20, clientY: 15 });
    act(() => void store().addTab('/other.md', 'x'));
    expect(pinBoxes(container)).toHaveLength(0);
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('menu actions', () => {
  function chooseFromMenu(container: Element, item: string) {
    fireEvent.contextMenu(container, { clientX: 5, clientY: 5 });
    fireEvent.click(within(screen.getByRole('menu')).getByRole('menuitem', { name: item }));
  }

  it('refreshes the shown document from disk', async () => {
    native.answers.read_file = () => '# fresh';
    const { container } = showView('<h1>old</h1>');
    chooseFromMenu(container, 'Refresh document');
    expect((await screen.findByRole('status')).textContent).toBe('Document refreshed');
    expect(native.calls).toContainEqual({ cmd: 'read_file', args: { path: 'C:\\docs\\notes.md' } });
    expect(store().rawMarkdown).toBe('# fresh');
  });

  it('drops a refresh that returns after another tab became active', async () => {
    const read = deferred<string>();
    native.answers.read_file = () => read.promise;
    const { container } = showView('<h1>old</h1>');
    chooseFromMenu(container, 'Refresh document');
    act(() => void store().addTab('/other.md', 'other'));
    await act(async () => read.resolve('# late'));
    expect(store().tabs.map((t) => t.rawMarkdown)).toEqual(['# doc', 'other']);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    {
      label: 'refresh',
      item: 'Refresh document',
      cmd: 'read_file',
      logged: 'Failed to refresh document',
      shown: 'Could not refresh document: disk on fire',
    },
    {
      label: 'save',
      item: 'Save as Markdown...',
      cmd: 'save_markdown_dialog',
      logged: 'Failed to save markdown',
      shown: 'Could not save Markdown',
    },
  ])('reports a failed $label', async ({ item, cmd, logged, shown }) => {
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    native.answers[cmd] = () => {
      throw 'disk on fire';
    };
    const { container } = showView('<h1>doc</h1>');
    chooseFromMenu(container, item);
    expect((await screen.findByRole('status')).textContent).toBe(shown);
    expect(consoleError).toHaveBeenCalledWith(logged, 'disk on fire');
    expect(store().rawMarkdown).toBe('# doc');
  });

  it('saves under the suggested name and names the saved file', async () => {
    native.answers.save_markdown_dialog = () => ({ path: 'D:\\out\\copy.md' });
    const { container } = showView('<h1>doc</h1>');
    chooseFromMenu(container, 'Save as Markdown...');
    expect((await screen.findByRole('status')).textContent).toBe('Saved: copy.md');
    expect(native.calls).toContainEqual({
      cmd: 'save_markdown_dialog',
      args: { suggestedName: 'notes.md', content: '# doc' },
    });
  });

  it('shows nothing when the save dialog is cancelled', async () => {
    const answered = deferred<void>();
    native.answers.save_markdown_dialog = () => {
      answered.resolve();
      return null;
    };
    const { container } = showView('<h1>doc</h1>', 'C:\\notes\\');
    chooseFromMenu(container, 'Save as Markdown...');
    await act(() => answered.promise);
    expect(native.calls.at(-1)?.args.suggestedName).toBe('document.md');
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('prints the page', () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    const { container } = showView('<h1>doc</h1>');
    chooseFromMenu(container, 'Print');
    expect(print).toHaveBeenCalledTimes(1);
  });
});

describe('copy command', () => {
  function copyEvent(target: Element, withClipboardData = true) {
    const data = new Map<string, string>();
    // The engine's copy event crosses the document's tree to the page, as a composed event does.
    const event = new Event('copy', { bubbles: true, cancelable: true, composed: true }) as ClipboardEvent;
    if (withClipboardData) {
      Object.defineProperty(event, 'clipboardData', { value: { setData: (type: string, text: string) => data.set(type, text) } });
    }
    target.dispatchEvent(event);
    return { prevented: event.defaultPrevented, data: Object.fromEntries(data) };
  }

  it.each([
    {
      label: 'a selection spanning formatted text copies plain text only',
      act: (doc: Element) => {
        selectText(doc.querySelector('#rich')!);
        return copyEvent(doc);
      },
      result: { prevented: true, data: { 'text/plain': 'plain bold end' } },
    },
    {
      label: 'nothing selected copies the pinned text',
      act: (doc: Element, container: Element) => {
        selectText(doc.querySelector('#pin')!, { left: 0, top: 0, width: 10, height: 10 });
        fireEvent.mouseUp(container, { button: 0 });
        window.getSelection()!.removeAllRanges();
        return copyEvent(doc);
      },
      result: { prevented: true, data: { 'text/plain': 'pinned' } },
    },
    {
      label: 'inside the search box the copy is left alone',
      act: () => copyEvent(screen.getByPlaceholderText('Find in document...')),
      result: { prevented: false, data: {} },
    },
    {
      label: 'a selection outside the document is left alone',
      act: (_doc: Element, container: Element) => {
        const outside = container.ownerDocument.createElement('p');
        outside.textContent = 'elsewhere';
        container.ownerDocument.body.append(outside);
        selectText(outside);
        return copyEvent(outside);
      },
      result: { prevented: false, data: {} },
    },
    {
      label: 'with nothing at all to copy the copy is left alone',
      act: (doc: Element) => copyEvent(doc),
      result: { prevented: false, data: {} },
    },
  ])('$label', ({ act: run, result }) => {
    const { documentElement, container } = showView('<p id="rich">plain <b>bold</b> end</p><p id="pin">pinned</p>');
    expect(run(documentElement, container)).toEqual(result);
  });

  it('falls back to the asynchronous clipboard and reports its failure', async () => {
    writeText.mockRejectedValue(new Error('denied'));
    const { documentElement } = showView('<p id="rich">text</p>');
    selectText(documentElement.querySelector('#rich')!);
    expect(copyEvent(documentElement, false).prevented).toBe(true);
    expect(writeText).toHaveBeenCalledWith('text');
    expect((await screen.findByRole('status')).textContent).toBe('Could not copy selection');
  });
});

describe('status message and undo', () => {
  it('replaces a message with a newer one that stays 3,200 ms from its own start', () => {
    vi.useFakeTimers();
    showView('<p>doc</p>');
    act(() => showToast('first'));
    const status = screen.getByRole('status');
    expect(status.getAttribute('aria-live')).toBe('polite');
    act(() => vi.advanceTimersByTime(2000));
    act(() => showToast('second'));
    expect(screen.getByRole('status').textContent).toBe('second');
    act(() => vi.advanceTimersByTime(3199));
    expect(screen.getByRole('status').textContent).toBe('second');
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole('status')).toBeNull();
    act(() => showToast(''));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it.each([
    { label: 'Ctrl+Z over the document', key: { key: 'z', ctrlKey: true }, inInput: false, handled: true },
    { label: 'Meta+Z with Caps Lock', key: { key: 'Z', metaKey: true }, inInput: false, handled: true },
    { label: 'Ctrl+Shift+Z', key: { key: 'Z', ctrlKey: true, shiftKey: true }, inInput: false, handled: false },
    { label: 'Ctrl+Z in the search box', key: { key: 'z', ctrlKey: true }, inInput: true, handled: false },
  ])('$label', ({ key, inInput, handled }) => {
    const { documentElement } = showView('<p>doc</p>');
    const target = inInput ? screen.getByPlaceholderText('Find in document...') : documentElement;
    const notPrevented = fireEvent.keyDown(target, key);
    expect(notPrevented).toBe(!handled);
    expect(screen.queryByRole('status')?.textContent ?? null).toBe(handled ? 'Nothing to undo' : null);
  });
});
