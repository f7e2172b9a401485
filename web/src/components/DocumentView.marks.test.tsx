// A key that changes many marks: the count and the current match's mark at once, the scroll to it
// at the next frame, the rest of the marks over the frames after, and a newer key taking over.
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useAppStore } from '../state';
import { applySearchMarks } from '../view/searchMarks';
import { stackedGeometry } from '../view/testing/stackedGeometry';
import { DocumentView } from './DocumentView';
import { openDocument } from './testing/fakeInvoke';
import { shownDocument } from '../view/testing/panes';

// jsdom lays nothing out: the document is laid out as a stack of nodes under a 400 px view.
vi.mock('../view/slicedMarks', async (importOriginal) => {
  const original = await importOriginal<typeof import('../view/slicedMarks')>();
  return {
    ...original,
    scrollerGeometry: (scroller: Element) => stackedGeometry(shownDocument(scroller)!, 400).geometry,
  };
});

const store = () => useAppStore.getState();
const HTML = Array.from({ length: 1000 }, (_, i) => `<p>cat ${i}</p>`).join('\n');

let scrolledTo: Element[];

beforeEach(() => {
  scrolledTo = [];
  Element.prototype.scrollIntoView = function (this: Element) {
    scrolledTo.push(this);
  };
});

afterEach(cleanup);

vi.setConfig({ testTimeout: 30_000 });

function showView() {
  openDocument('/long.md', HTML);
  useAppStore.setState({ searchVisible: true });
  const view = render(
    <div>
      <DocumentView loadFile={() => {}} />
    </div>,
  );
  return shownDocument(view.container)!;
}

const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));
const markCount = (element: Element) => element.querySelectorAll('mark').length;

it('counts at once, marks the current match before the next frame scrolls to it, and the rest after', async () => {
  const element = showView();
  act(() => store().setSearchQuery('cat'));
  expect(store()).toMatchObject({ searchMatches: 1000, currentMatch: 1 });
  const current = element.querySelector('mark[data-search="1"]');
  expect(current?.getAttribute('style')).toContain('#f97316');
  expect(markCount(element)).toBeLessThan(1000);
  await nextFrame();
  expect(scrolledTo).toEqual([current]);
  await waitFor(() => expect(markCount(element)).toBe(1000), { timeout: 25_000 });
  expect(element.innerHTML).toBe(applySearchMarks(HTML, 'cat', false, 1).html);
});

it('goes on from what the last key reached when the next comes meanwhile', async () => {
  const element = showView();
  act(() => store().setSearchQuery('c'));
  await nextFrame();
  act(() => store().setSearchQuery('ca'));
  await nextFrame();
  act(() => store().setSearchQuery('cat 1'));
  expect(store().searchMatches).toBe(111);
  const final = applySearchMarks(HTML, 'cat 1', false, 1).html;
  await waitFor(() => expect(element.innerHTML).toBe(final), { timeout: 25_000 });
  // Nothing an earlier key left to do comes after.
  for (let i = 0; i < 5; i += 1) await nextFrame();
  expect(element.innerHTML).toBe(final);
});
