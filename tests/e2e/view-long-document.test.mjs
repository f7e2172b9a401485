// A document long enough to go into the view over several frames, in the real window: a reload
// keeps the reader where they were, and a search typed while it goes in lands on its match.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { CONTROL, press, readerHome, writeDocument } from './lib/view.mjs';

const SECTIONS = 800;

/** About 300 KB of HTML: SECTIONS sections, the last one holding the only "needle". */
const longText = (version) =>
  [
    `Version ${version}.`,
    ...Array.from({ length: SECTIONS }, (_, i) =>
      [
        `## Section ${i + 1}`,
        ...Array.from({ length: 4 }, (_, j) => `Paragraph ${j} of section ${i + 1}, long enough to wrap a line or two in the window.`),
        ...(i === SECTIONS - 1 ? ['The needle.'] : []),
      ].join('\n\n'),
    ),
  ].join('\n\n');

const state = (s) =>
  s.run(() => {
    const scroller = document.querySelector('.app-shell-scroll');
    const headings = [...document.querySelectorAll('.markdown-body h2')];
    const top = scroller.getBoundingClientRect().top;
    const mark = document.querySelector('.markdown-body mark[data-search="1"]');
    return {
      version: document.querySelector('.markdown-body p')?.textContent ?? null,
      headings: headings.length,
      atTop: headings.find((h) => h.getBoundingClientRect().bottom > top)?.textContent ?? null,
      scrollTop: Math.round(scroller.scrollTop),
      markInView: mark ? mark.getBoundingClientRect().top >= top && mark.getBoundingClientRect().bottom <= innerHeight : false,
      counter: document.querySelector('.search-bar span')?.textContent ?? null,
    };
  });

test('a reloaded long document comes back where the reader was', async (t) => {
  const home = readerHome();
  const file = writeDocument(home, 'long.md', longText(1));
  const s = await launch({ args: [file], home });
  t.after(() => s.close());
  await waitFor(async () => (await state(s)).headings === SECTIONS, { what: 'the whole document', timeout: 60000 });
  await s.run(() => {
    const scroller = document.querySelector('.app-shell-scroll');
    const heading = [...document.querySelectorAll('.markdown-body h2')].find((h) => h.textContent === 'Section 400');
    scroller.scrollTop += heading.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  });
  const before = await state(s);
  assert.equal(before.atTop, 'Section 400');

  writeDocument(home, 'long.md', longText(2));
  const after = await waitFor(
    async () => {
      const now = await state(s);
      return now.version === 'Version 2.' && now.headings === SECTIONS && now;
    },
    { what: 'the reloaded document', timeout: 60000 },
  );
  assert.deepEqual([after.atTop, after.scrollTop], [before.atTop, before.scrollTop]);
});

test('a search typed while a long document goes in marks all of it and shows its match', async (t) => {
  const home = readerHome();
  const s = await launch({ args: [writeDocument(home, 'short.md', 'A short one.')], home });
  t.after(() => s.close());
  await waitFor(async () => (await state(s)).version === 'A short one.', { what: 'the short document' });
  await press(s, [CONTROL, 'f']);
  await waitFor(() => s.run(() => document.activeElement?.placeholder === 'Find in document...'), { what: 'the search box' });
  await press(s, 'needle');
  await waitFor(async () => (await state(s)).counter === '0/0', { what: 'no match in the short document' });

  const opened = await runDirect([writeDocument(home, 'long.md', longText(1))], { home });
  assert.equal(opened.code, 0, opened.out);
  const found = await waitFor(
    async () => {
      const now = await state(s);
      return now.counter === '1/1' && now.markInView && now;
    },
    { what: 'the match marked and in view', timeout: 60000 },
  );
  assert.equal(found.headings, SECTIONS);
});
