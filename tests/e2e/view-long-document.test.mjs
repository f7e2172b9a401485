// A document long enough to go into the view over several frames, in the real window: a reload
// keeps the reader where they were, and a search typed while it goes in lands on its match.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { launch, privateDisplay, runDirect, waitFor } from './lib/harness.mjs';
import { CONTROL, ENTER, launchIn, press, readerHome, SHIFT, writeDocument } from './lib/view.mjs';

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
    const headings = [...shownDocument().querySelectorAll('.markdown-body h2')];
    const top = scroller.getBoundingClientRect().top;
    const mark = shownDocument().querySelector('.markdown-body mark[data-search="1"]');
    return {
      version: shownDocument().querySelector('.markdown-body p')?.textContent ?? null,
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
    const heading = [...shownDocument().querySelectorAll('.markdown-body h2')].find((h) => h.textContent === 'Section 400');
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
  let seen = null;
  const found = await waitFor(
    async () => {
      const now = (seen = await state(s));
      return now.counter === '1/1' && now.markInView && now;
    },
    { what: 'the match marked and in view', timeout: 60000, report: () => JSON.stringify(seen) },
  );
  assert.equal(found.headings, SECTIONS);
});

// In the page: what the reader sees when the counter first reads `counter`, in that frame; the
// first element seen, and the blocks on screen whose marks do not cover every match of `letter`.
function watchFirstFrame(s, counter, letter) {
  return s.run(
    (wanted, source) => {
      const scroller = document.querySelector('.app-shell-scroll');
      const body = shownDocument().querySelector('.markdown-body');
      const pattern = new RegExp(source, 'g');
      // A long document's blocks stand in sections of the view's; the blocks are what is compared.
      const blocks = () =>
        [...body.children].flatMap((e) => (e.classList.contains('document-section') ? [...e.children] : [e]));
      window.__firstSeen = () => {
        const top = scroller.getBoundingClientRect().top;
        const first = blocks().find((e) => e.getBoundingClientRect().bottom > top);
        return { text: first.textContent, top: Math.round(first.getBoundingClientRect().top - top) };
      };
      window.__firstFrame = null;
      const watch = () => {
        if (document.querySelector('.search-bar span')?.textContent !== wanted) return requestAnimationFrame(watch);
        const top = scroller.getBoundingClientRect().top;
        const onScreen = blocks().filter((e) => e.getBoundingClientRect().bottom > top && e.getBoundingClientRect().top < innerHeight);
        window.__firstFrame = {
          marks: body.querySelectorAll('mark[data-search]').length,
          onScreen: onScreen.length,
          unmarked: onScreen
            .filter((e) => e.querySelectorAll('mark').length !== (e.textContent.match(pattern) ?? []).length)
            .map((e) => e.textContent),
          firstSeen: window.__firstSeen(),
          currentMarked: body.querySelector(`mark[data-search="${wanted.split('/')[0]}"]`)?.style.backgroundColor === 'rgb(249, 115, 22)',
        };
      };
      requestAnimationFrame(watch);
    },
    counter,
    letter,
  );
}

test('a one-letter search over a long document marks the screen in its first frame, the rest after, the view kept', async (t) => {
  const home = readerHome();
  const s = await launch({ args: [writeDocument(home, 'long.md', `Every line below.\n\n${longText(1)}`)], home });
  t.after(() => s.close());
  await waitFor(async () => (await state(s)).headings === SECTIONS, { what: 'the whole document', timeout: 60000 });
  const count = (pattern) => s.run((source) => (shownDocument().querySelector('.markdown-body').textContent.match(new RegExp(source, 'g')) ?? []).length, pattern);
  const lower = await count('e');
  await press(s, [CONTROL, 'f']);
  await waitFor(() => s.run(() => document.activeElement?.placeholder === 'Find in document...'), { what: 'the search box' });
  await s.run(() => document.querySelector('.search-bar button[title="Match Case"]').click());
  const before = await s.run(() => {
    const scroller = document.querySelector('.app-shell-scroll');
    const body = shownDocument().querySelector('.markdown-body');
    const section = body.firstElementChild;
    const first = section.classList.contains('document-section') ? section.firstElementChild : section;
    return { text: first.textContent, top: Math.round(first.getBoundingClientRect().top - scroller.getBoundingClientRect().top) };
  });

  // All marks in, numbered in order.
  const marksIn = (n) =>
    waitFor(
      () =>
        s.run((wanted) => {
          const marks = shownDocument().querySelectorAll('.markdown-body mark[data-search]');
          return marks.length === wanted && [...marks].every((m, i) => m.dataset.search === String(i + 1));
        }, n),
      { what: `${n} marks`, timeout: 60000 },
    );
  await watchFirstFrame(s, `1/${lower}`, 'e');
  await press(s, 'e');
  const first = await waitFor(() => s.run(() => window.__firstFrame), { what: 'the counter', timeout: 60000 });
  assert.ok(first.onScreen > 5, `${first.onScreen} blocks on screen`);
  assert.deepEqual([first.unmarked, first.currentMarked], [[], true]);
  assert.ok(first.marks < lower, `${first.marks} of ${lower} marks in the first frame`);
  assert.deepEqual(first.firstSeen, before);
  await marksIn(lower);
  assert.deepEqual(await s.run(() => window.__firstSeen()), before);

  // At the last match, every mark above the view is renumbered, and the one "E" of the first line
  // marked, by dropping the letter case; the reader's view stays where it is meanwhile.
  await press(s, [SHIFT, ENTER]);
  const atEnd = await waitFor(
    async () => {
      const seen = await s.run(() => window.__firstSeen());
      await new Promise((r) => setTimeout(r, 300));
      const again = await s.run(() => window.__firstSeen());
      return (await state(s)).counter === `${lower}/${lower}` && JSON.stringify(seen) === JSON.stringify(again) && again;
    },
    { what: 'the view at the last match', timeout: 30000 },
  );
  await watchFirstFrame(s, `${lower}/${lower + 1}`, '[eE]');
  await s.run(() => document.querySelector('.search-bar button[title="Match Case"]').click());
  const second = await waitFor(() => s.run(() => window.__firstFrame), { what: 'the counter', timeout: 60000 });
  assert.deepEqual([second.unmarked, second.currentMarked], [[], true]);
  await marksIn(lower + 1);
  assert.deepEqual(await s.run(() => window.__firstSeen()), atEnd);
  assert.equal((await state(s)).counter, `${lower}/${lower + 1}`);
});

test('a long outline keeps its full height and shows the entries in view as the sidebar scrolls', async (t) => {
  const home = readerHome();
  const file = writeDocument(home, 'long.md', longText(1));
  const s = await launch({ args: [file], home });
  t.after(() => s.close());
  const outline = (scrollTo) =>
    s.run((to) => {
      const nav = document.querySelector('aside nav');
      const scroller = nav.closest('.overflow-y-auto');
      if (to !== null) scroller.scrollTop = to;
      const view = scroller.getBoundingClientRect();
      const entries = [...nav.querySelectorAll('a')];
      const inView = entries.filter((a) => {
        const r = a.getBoundingClientRect();
        return r.bottom > view.top && r.top < view.bottom;
      });
      return {
        height: Math.round(nav.getBoundingClientRect().height),
        entry: Math.round(entries[0].getBoundingClientRect().height),
        drawn: entries.length,
        inView: inView.length,
        firstInView: inView[0]?.textContent ?? null,
        viewHeight: Math.round(view.height),
        top: Math.round(scroller.scrollTop),
      };
    }, scrollTo);
  const start = await waitFor(async () => {
    const now = await outline(null);
    return (await state(s)).headings === SECTIONS && now.drawn > 0 && now;
  }, { what: 'the whole outline', timeout: 60000 });
  // Padding aside, the list is as high as all its entries, drawn or not.
  assert.ok(Math.abs(start.height - SECTIONS * start.entry) <= 16, JSON.stringify(start));
  assert.ok(start.drawn < SECTIONS / 2, JSON.stringify(start));

  // Halfway down, the entries in view are those that stand there.
  const middle = Math.round((SECTIONS / 2) * start.entry);
  await outline(middle);
  const there = await waitFor(async () => {
    const now = await outline(null);
    return now.inView >= Math.floor(now.viewHeight / now.entry) - 1 && now;
  }, { what: 'the entries in view halfway down' });
  const expected = `Section ${Math.floor((there.top - 8) / there.entry) + 1}`;
  assert.ok([expected, `Section ${Number(expected.split(' ')[1]) + 1}`].includes(there.firstInView), JSON.stringify(there));
});

test('a long document skips what is out of sight at the size it had, prints whole, and a jump lands on its target after a resize', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = readerHome();
  const s = await launchIn(t, home, env, [writeDocument(home, 'long.md', `[To the end](#section-${SECTIONS - 20})\n\n${longText(1)}`)]);
  const skipping = () =>
    s.run(() => {
      const body = shownDocument().querySelector('.markdown-body');
      const sections = body.querySelectorAll(':scope > .document-section');
      return sections.length > 1 && getComputedStyle(sections[1]).contentVisibility === 'auto';
    });
  await waitFor(async () => (await state(s)).headings === SECTIONS && (await skipping()), { what: 'the whole document, skipping', timeout: 60000 });

  // The sizes the sections remembered are those they take: the document is as high either way.
  const heights = await s.run(() => {
    const scroller = document.querySelector('.app-shell-scroll');
    const body = shownDocument().querySelector('.markdown-body');
    const skipped = scroller.scrollHeight;
    body.classList.remove('sections-skip');
    const laidOut = scroller.scrollHeight;
    body.classList.add('sections-skip');
    return { skipped, laidOut };
  });
  assert.equal(heights.skipped, heights.laidOut);

  // On paper every section shows its content (the print rules of the documents' sheet turned on).
  const onPaper = (paper) =>
    s.run((paper) => {
      const flips = paper ? { print: 'all' } : { all: 'print' };
      for (const rule of shownDocument().adoptedStyleSheets.flatMap((sheet) => [...sheet.cssRules]))
        if (rule instanceof CSSMediaRule && flips[rule.media.mediaText]) rule.media.mediaText = flips[rule.media.mediaText];
      const sections = [...shownDocument().querySelectorAll('.markdown-body .document-section')];
      return [...new Set(sections.map((section) => getComputedStyle(section).contentVisibility))];
    }, paper);
  assert.deepEqual(await onPaper(true), ['visible']);
  assert.deepEqual(await onPaper(false), ['auto']);

  // Narrower, the lines wrap again: the sections out of sight still have the sizes they had, and
  // the jump is put right once those it passes have their real ones.
  const pid = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const window = x('xdotool', 'search', '--onlyvisible', '--pid', pid, '--name', '^Nerith$').trim().split('\n')[0];
  const width = await s.run(() => window.innerWidth);
  x('xdotool', 'windowsize', '--sync', window, 700, 700);
  await waitFor(async () => (await s.run(() => window.innerWidth)) !== width, { what: 'the narrower window' });
  await s.run(() => shownDocument().querySelector('.markdown-body a[href^="#section-"]').click());
  const target = `Section ${SECTIONS - 20}`;
  const atTop = (heading) =>
    s.run(
      (heading) =>
        new Promise((resolve) =>
          // Read after the next frame has laid out what the view shows.
          requestAnimationFrame(() =>
            requestAnimationFrame(() => {
              const scroller = document.querySelector('.app-shell-scroll');
              const h2 = [...shownDocument().querySelectorAll('.markdown-body h2')].find((h) => h.textContent === heading);
              resolve(Math.round(h2.getBoundingClientRect().top - scroller.getBoundingClientRect().top));
            }),
          ),
        ),
      heading,
    );
  let seen = null;
  await waitFor(async () => Math.abs((seen = await atTop(target))) <= 1, { what: `${target} at the top`, timeout: 20000, report: () => seen });
  assert.ok(Math.abs(await atTop(target)) <= 1, 'and it stays there');
});

test('a search over a long document whose marks cannot go in place leaves its sections skipping at the sizes they had', async (t) => {
  const home = readerHome();
  // Text the parser moves out of a table: the marked whole replaces the content.
  const text = `<table><tr><td>cell</td></tr>moved out</table>\n\n${longText(1)}`;
  const s = await launch({ args: [writeDocument(home, 'moved.md', text)], home });
  t.after(() => s.close());
  const look = () =>
    s.run(() => {
      const scroller = document.querySelector('.app-shell-scroll');
      const sections = [...shownDocument().querySelectorAll('.markdown-body > .document-section')];
      return {
        height: scroller.scrollHeight,
        skipping: sections.length > 1 && sections.every((e) => getComputedStyle(e).contentVisibility === 'auto'),
        marks: shownDocument().querySelectorAll('.markdown-body mark[data-search]').length,
        counter: document.querySelector('.search-bar span')?.textContent ?? null,
      };
    });
  const before = await waitFor(async () => (await state(s)).headings === SECTIONS && (await look()).skipping && (await look()), {
    what: 'the whole document, skipping',
    timeout: 60000,
  });
  await press(s, [CONTROL, 'f']);
  await waitFor(() => s.run(() => document.activeElement?.placeholder === 'Find in document...'), { what: 'the search box' });
  await s.run(() => (shownDocument().querySelector('.markdown-body > .document-section').__before = true));
  await press(s, 'Section 40');
  // "Section 40" and "section 40," and those of 400 to 409: the headings and their paragraphs.
  let seen = null;
  const after = await waitFor(async () => (seen = await look()).counter === '1/55' && seen, { what: 'the marks', timeout: 30000, report: () => JSON.stringify(seen) });
  assert.equal(after.marks, 55);
  assert.equal(await s.run(() => shownDocument().querySelector('.markdown-body > .document-section').__before ?? false), false, 'the content replaced');
  assert.equal(after.skipping, true);
  assert.ok(Math.abs(after.height - before.height) < before.height / 200, `${before.height} then ${after.height}`);
});

// Raw HTML that the parser must carry from one top-level node to the next: a block left open over
// several paragraphs, bold left open in one paragraph and reopened in the next, text inside a
// table that goes before it, a paragraph longer than the parser's pieces; and scripts, which the
// parse must leave inert.
const PARTS = 120;
const trickyText = () =>
  Array.from({ length: PARTS }, (_, i) =>
    [
      `## Part ${i + 1}`,
      `<div class="open-${i}">\n\nInside the block, *emphasis* & "quotes" < 3.\n\nStill inside.`,
      '</div>',
      `Some <b>bold left open ${i}\n\nin the next paragraph too`,
      `<table><tr><td>cell ${i}</td></tr>stray text ${i}</table>`,
      '| a | b |\n| - | - |\n| 1 | `<2>` |',
      '```js\nconst html = "<p>not a tag</p>";\n```',
      `<!-- comment ${i} -->`,
      `<script>window.__ranFromDocument = ${i};</script>`,
      i % 20 === 0 ? `${'A long line of prose. '.repeat(1000)}` : `Paragraph ${i}.`,
    ].join('\n\n'),
  ).join('\n\n');

test('a long document parsed as it goes in holds the nodes one parse of its HTML gives', async (t) => {
  // The page's own processor, as the bench loads it: the HTML the view is given.
  const { loadPageModule } = await import('../../bench/markdown/common.mjs');
  const { renderMarkdown } = await loadPageModule('src/markdown/markdownProcessor.ts');
  const text = trickyText();
  const { html } = await renderMarkdown(text);
  assert.ok(html.length > 150000, `the HTML is long enough to go in by slices: ${html.length}`);
  const home = readerHome();
  const s = await launch({ args: [writeDocument(home, 'tricky.md', text)], home });
  t.after(() => s.close());
  await waitFor(() => s.run((parts) => shownDocument().querySelectorAll('.markdown-body h2').length === parts, PARTS), {
    what: 'the whole document', timeout: 60000,
  });
  const compared = await s.run((expected) => {
    const holder = document.implementation.createHTMLDocument('').createElement('div');
    holder.innerHTML = expected;
    // The view's sections hold the document's top-level nodes as they came.
    const body = shownDocument().querySelector('.markdown-body');
    const nodes = [...body.childNodes].flatMap((n) => (n.nodeType === 1 && n.classList.contains('document-section') ? [...n.childNodes] : [n]));
    const shown = document.createElement('div');
    shown.append(...nodes.map((n) => n.cloneNode(true)));
    const first = [...holder.childNodes].findIndex((node, i) => !node.isEqualNode(shown.childNodes[i]));
    return { same: shown.innerHTML === holder.innerHTML, first, nodes: shown.childNodes.length === holder.childNodes.length };
  }, html);
  assert.deepEqual(compared, { same: true, first: -1, nodes: true });
  assert.ok(html.includes('<script>window.__ranFromDocument'), 'the scripts reach the view');
  assert.equal(await s.run(() => window.__ranFromDocument ?? null), null);
});
