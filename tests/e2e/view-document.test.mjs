// The document view in the real window: find in document, the context menu with copy, the theme
// menu and the outline following the scroll position.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { CONTROL, ENTER, SHIFT, click, press, readerHome, rightClick, settledScreenshot, writeDocument } from './lib/view.mjs';

const LONG = [
  '# Search and outline',
  '',
  'The quick brown fox. Another **fox** here, and fox again.',
  '',
  ...Array.from({ length: 6 }, (_, i) =>
    [`## Section ${i + 1}`, '', ...Array.from({ length: 30 }, (_, j) => `Line ${j} of section ${i + 1} about a fox.`), ''].join('\n\n'),
  ),
].join('\n');

test('find in document counts the matches and moves between them', async (t) => {
  const home = readerHome();
  const s = await launch({ args: [writeDocument(home, 'long.md', LONG)], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body h2') !== null), { what: 'the document' });

  await press(s, [CONTROL, 'f']);
  await waitFor(() => s.run(() => document.activeElement?.placeholder === 'Find in document...'), { what: 'the search box focus' });
  await press(s, 'Fox');
  const counter = () => s.run(() => document.querySelector('.search-bar span')?.textContent ?? null);
  await waitFor(async () => (await counter()) === '1/183', { what: 'the counter' });
  assert.equal(await s.run(() => shownDocument().querySelectorAll('.markdown-body mark').length), 183);

  await press(s, [ENTER], [ENTER]);
  await waitFor(async () => (await counter()) === '3/183', { what: 'two moves forward' });
  await press(s, [SHIFT, ENTER]);
  await waitFor(async () => (await counter()) === '2/183', { what: 'one move back' });
  const current = await s.run(() => getComputedStyle(shownDocument().querySelector('mark[data-search="2"]')).backgroundColor);
  assert.equal(current, 'rgb(249, 115, 22)');
  await settledScreenshot(s, 'search-marks');

  await click(s, 'button[title="Match Case"]');
  await waitFor(async () => (await counter()) === '0/0', { what: 'no exact-case match' });

  await click(s, 'button[aria-haspopup="menu"]');
  await waitFor(() => s.run(() => document.querySelector('[role="menu"]') !== null), { what: 'the theme menu' });
  await settledScreenshot(s, 'theme-menu', { ofScreen: true });
});

test('search keys leave the rest of the document in place: images keep their converted address', async (t) => {
  const home = readerHome();
  // A one-pixel PNG beside the document.
  fs.writeFileSync(path.join(home.files, 'dot.png'), Buffer.from(
    'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==', 'base64'));
  const file = writeDocument(home, 'images.md', '# Images\n\nA fox and a dot: ![dot](dot.png)\n\nMore fox text.\n');
  const s = await launch({ args: [file], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body img')?.getAttribute('src').startsWith('asset:')),
    { what: 'the converted image' });
  await s.run(() => {
    window.__changes = [];
    const image = shownDocument().querySelector('.markdown-body img');
    image.dataset.seen = 'before';
    new MutationObserver((records) => {
      for (const r of records) {
        if (r.type === 'attributes') window.__changes.push(`${r.target.localName} ${r.attributeName}`);
        for (const n of r.removedNodes) if (n.nodeType === 1 && n.localName !== 'mark') window.__changes.push(`removed ${n.localName}`);
      }
    }).observe(shownDocument().querySelector('.markdown-body'), { subtree: true, childList: true, attributes: true, attributeFilter: ['src'] });
  });

  await press(s, [CONTROL, 'f']);
  await waitFor(() => s.run(() => document.activeElement?.placeholder === 'Find in document...'), { what: 'the search box focus' });
  await press(s, 'fox');
  const counter = () => s.run(() => document.querySelector('.search-bar span')?.textContent ?? null);
  await waitFor(async () => (await counter()) === '1/2', { what: 'the counter' });
  await press(s, [ENTER]);
  await waitFor(async () => (await counter()) === '2/2', { what: 'the next match' });
  assert.deepEqual(await s.run(() => ({
    changes: window.__changes,
    same: shownDocument().querySelector('.markdown-body img').dataset.seen,
    src: shownDocument().querySelector('.markdown-body img').getAttribute('src').startsWith('asset:'),
  })), { changes: [], same: 'before', src: true });
});

test('right click offers the menu and "Copy" puts the plain text on the clipboard', async (t) => {
  const home = readerHome();
  const s = await launch({ args: [writeDocument(home, 'copy.md', '# Copy\n\nSome **bold** words here.\n')], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body p') !== null), { what: 'the document' });

  await s.run(() => {
    // A range added to the window's selection cannot name nodes in the document's own tree.
    const paragraph = shownDocument().querySelector('.markdown-body p');
    getSelection().setBaseAndExtent(paragraph, 0, paragraph, paragraph.childNodes.length);
  });
  await rightClick(s, '.markdown-body p', { x: 5 });
  const items = await waitFor(
    () => s.run(() => [...document.querySelectorAll('[role="menu"] [role="menuitem"]')].map((b) => b.textContent)),
    { what: 'the menu' },
  );
  assert.deepEqual(items, ['Copy', 'Refresh document', 'Save as Markdown...', 'Print']);
  await settledScreenshot(s, 'context-menu', { ofScreen: true });

  await click(s, '[role="menu"] [role="menuitem"]:first-child');
  await waitFor(() => s.run(() => document.querySelector('[role="status"]')?.textContent === 'Copied'), { what: '"Copied"' });
  assert.equal(await s.run(() => document.querySelector('[role="menu"]')), null);

  // Paste into the search box: what arrives is what the clipboard holds.
  await press(s, [CONTROL, 'f']);
  await press(s, [CONTROL, 'v']);
  const pasted = await waitFor(() => s.run(() => document.querySelector('.search-bar input').value), { what: 'the paste' });
  assert.equal(pasted, 'Some bold words here.');
});

test('the outline highlights the heading at the top while scrolling', async (t) => {
  const home = readerHome();
  const s = await launch({ args: [writeDocument(home, 'outline.md', LONG)], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelectorAll('.markdown-body h2').length === 6), { what: 'the document' });
  const active = () => s.run(() => document.querySelector('aside [aria-current="location"]')?.textContent ?? null);

  for (const section of [4, 2]) {
    await s.run((n) => {
      const heading = shownDocument().getElementById(`section-${n}`);
      const scroller = heading.getRootNode().host.closest('.overflow-y-auto');
      scroller.scrollTop += heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 10;
    }, section);
    await waitFor(async () => (await active()) === `Section ${section}`, { what: `Section ${section} highlighted` });
  }
});

test('a tab shown again is the document it was, and the outline follows it while the other tab holds the same ids', async (t) => {
  const home = readerHome();
  const first = writeDocument(home, 'first.md', LONG);
  const second = writeDocument(home, 'second.md', `${LONG}\n\nThe second copy.\n`);
  const s = await launch({ args: [first], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelectorAll('.markdown-body h2').length === 6), { what: 'the first document' });
  await s.run(() => {
    window.firstParagraph = shownDocument().querySelector('.markdown-body p');
    window.firstEntry = document.querySelector('aside nav a');
  });
  const shows = (text) => s.run((t) => shownDocument().querySelector('.markdown-body')?.textContent.includes(t) ?? false, text);

  const opened = await runDirect([second], { home });
  assert.equal(opened.code, 0, opened.out);
  await waitFor(() => shows('The second copy.'), { what: 'the second document' });
  await click(s, `.tab-scroll-hide [title="${first}"]`);
  await waitFor(async () => !(await shows('The second copy.')), { what: 'the first document again' });

  const documents = await s.run(() => ({
    sameParagraph: window.firstParagraph === shownDocument().querySelector('.markdown-body p'),
    heights: [...document.querySelectorAll('.document-holder')].map((host) => ({
      shown: host.shadowRoot.querySelector('.document-body').classList.contains('markdown-body'),
      drawn: host.getBoundingClientRect().height > 0,
    })),
    outlines: [...document.querySelectorAll('aside nav')].map((nav) => ({
      hasFirstEntry: nav.contains(window.firstEntry),
      drawn: nav.parentElement.getBoundingClientRect().height > 0,
    })),
  }));
  assert.deepEqual(documents, {
    sameParagraph: true,
    heights: [{ shown: false, drawn: false }, { shown: true, drawn: true }],
    outlines: [{ hasFirstEntry: true, drawn: true }, { hasFirstEntry: false, drawn: false }],
  });

  const active = () => s.run(() => document.querySelector('aside [aria-current="location"]')?.textContent ?? null);
  await s.run(() => {
    const heading = shownDocument().querySelector('.markdown-body #section-4');
    const scroller = heading.getRootNode().host.closest('.overflow-y-auto');
    scroller.scrollTop += heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top - 10;
  });
  await waitFor(async () => (await active()) === 'Section 4', { what: "the shown tab's Section 4 highlighted" });
});
