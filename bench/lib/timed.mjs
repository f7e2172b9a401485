// Timing the reader's answers in the page, for readers driven through WebDriver: one driver call
// starts the action and leaves a frame loop watching for its end; later calls collect the time. A
// page that stays busy longer than the driver's script time limit only makes those calls retry.
import { waitFor } from '../../tests/e2e/lib/harness.mjs';

const TIMEOUT_MS = 600000;

// In the page: the shown document's root, whether its element is in the page itself or in a shadow
// root of its own, for `textContent` and `querySelector` alike. Told without a layout where it can
// be (a lone candidate, or the one pane not marked as kept): these calls come while the page works,
// and a layout forced in between would cost it time the benchmark measures. Else the one whose
// element has a height (kept ones have none).
const SHOWN_DOCUMENT = `
  const holder = (el) => (el.getRootNode() instanceof ShadowRoot ? el.getRootNode().host : el);
  const kept = (el) => !!holder(el).closest('.kept-document');
  const bodies = [...document.querySelectorAll('.markdown-body')];
  if (bodies.length === 0) {
    for (const host of document.querySelectorAll('*')) {
      const found = host.shadowRoot?.querySelector('.markdown-body');
      if (found) bodies.push(found);
    }
  }
  const unkept = bodies.filter((el) => !kept(el));
  const shown =
    bodies.length <= 1 ? bodies[0] : unkept.length === 1 ? unkept[0] : bodies.find((el) => holder(el).getBoundingClientRect().height > 0);
  return shown ? (shown.shadowRoot ?? shown) : null;`;

/** Gives the page `window.__shownDocument()`, the shown document's root (or null). */
export function installShownDocument(session) {
  return session.run((source) => {
    window.__shownDocument = new Function(source);
  }, SHOWN_DOCUMENT);
}

// In the page: `start()` acts; `finished()` tells when the screen shows its result, `shown()` (if
// given) when it shows its first part. The time runs from the action to the frame after the one in
// which it was first seen finished; the first part's, to the beginning of the frame after the one
// in which it was first seen (whatever goes on in that frame, the one before has been drawn).
function startTimed(session, act, finished, arg, shown = 'return false;') {
  return session.run(
    (actSource, finishedSource, shownSource, value) => {
      const actNow = new Function('value', actSource);
      const isFinished = new Function('value', finishedSource);
      const isShown = new Function('value', shownSource);
      window.__timed = { done: false };
      const start = performance.now();
      actNow(value);
      let shownMs = null;
      let shownSeen = false;
      const check = (time) => {
        if (shownSeen && shownMs === null) shownMs = time - start;
        shownSeen ||= Boolean(isShown(value));
        const result = isFinished(value);
        if (!result) return requestAnimationFrame(check);
        requestAnimationFrame((next) => {
          shownMs ??= next - start;
          setTimeout(() => (window.__timed = { done: true, ms: performance.now() - start, shownMs, ...result }), 0);
        });
      };
      requestAnimationFrame(check);
      return true;
    },
    act,
    finished,
    shown,
    arg,
  );
}

async function timed(session, act, finished, arg, shown) {
  await startTimed(session, act, finished, arg, shown);
  return waitFor(() => session.run(() => window.__timed.done && window.__timed), {
    what: 'the timed action', timeout: TIMEOUT_MS, interval: 20,
  });
}

// In the page, from now until `stopArrivalWatch`: while the tab named `value` is the active one,
// each frame in which its pane shows no block of text (blank), and each in which the outline
// shown says the document has no headings, with the time until the next frame.
const ARRIVAL_WATCH = `
  const watch = { frames: 0, blankFrames: 0, blankMs: 0, noHeadingsFrames: 0, noHeadingsMs: 0, on: true, was: null, last: 0 };
  window.__arrivalWatch = watch;
  const holders = document.getElementsByClassName('outline-holder');
  const step = (now) => {
    if (!watch.on) return;
    if (watch.was) {
      if (watch.was.blank) watch.blankMs += now - watch.last;
      if (watch.was.noHeadings) watch.noHeadingsMs += now - watch.last;
    }
    watch.was = null;
    if (document.querySelector('.tab-active')?.textContent === value) {
      const blank = !window.__shownDocument()?.querySelector('p, h1, h2, h3, h4, h5, h6, li, pre, table, blockquote');
      const outline = [...holders].find((el) => el.getAttribute('aria-hidden') !== 'true');
      const noHeadings = !!outline && outline.textContent.startsWith('No headings found');
      watch.frames += 1;
      watch.blankFrames += blank ? 1 : 0;
      watch.noHeadingsFrames += noHeadings ? 1 : 0;
      watch.was = { blank, noHeadings };
    }
    watch.last = now;
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

/** Starts watching the arrival of the document in the tab named `tabName` (see ARRIVAL_WATCH). */
export async function startArrivalWatch(session, tabName) {
  await installShownDocument(session);
  await session.run((source, name) => new Function('value', source)(name), ARRIVAL_WATCH, tabName);
}

/** Ends the watch; resolves with its counts (`blankFrames`, `blankMs`, `noHeadingsFrames`, ...). */
export function stopArrivalWatch(session) {
  return session.run(() => {
    const watch = window.__arrivalWatch;
    watch.on = false;
    return watch;
  });
}

/**
 * One key in the find box, `count` being the number of matches the rendered HTML holds for `text`:
 * `shownMs` from the input event until the counter reads 1/`count` (0/0 for none) with the first
 * match marked (the marks on screen go in with it), `ms` until the document holds `marks` marks as
 * well (null: the counter alone). Marks in diagram sources go with them, so the document can hold
 * fewer than `count`: `settledMarks` tells how many.
 */
export async function typeSearchKey(session, text, count, marks = null) {
  await installShownDocument(session);
  await session.run(async () => {
    if (document.querySelector('.search-bar input')) return;
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, bubbles: true }));
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  });
  return timed(
    session,
    `const input = document.querySelector('.search-bar input');
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value.text);
     input.dispatchEvent(new Event('input', { bubbles: true }));`,
    `const counter = document.querySelector('.search-bar span')?.textContent ?? '';
     const marks = window.__shownDocument()?.querySelectorAll('mark[data-search]').length ?? 0;
     const wanted = value.text === '' ? '' : value.count > 0 ? '1/' + value.count : '0/0';
     return counter === wanted && (value.marks === null || marks === value.marks) && { marks, counter };`,
    { text, count, marks },
    `const counter = document.querySelector('.search-bar span')?.textContent ?? '';
     const wanted = value.text === '' ? '' : value.count > 0 ? '1/' + value.count : '0/0';
     const first = value.count === 0 || window.__shownDocument()?.querySelector('mark[data-search="1"]');
     return counter === wanted && first;`,
  );
}

/** Types `text` untimed; the number of marks the document holds once they stop changing. */
export async function settledMarks(session, text, count) {
  await typeSearchKey(session, text, count);
  let last = -1;
  for (let same = 0; same < 5; ) {
    await new Promise((resolve) => setTimeout(resolve, 100));
    const now = await session.run(() => window.__shownDocument()?.querySelectorAll('mark[data-search]').length ?? 0);
    same = now === last ? same + 1 : 0;
    last = now;
  }
  return last;
}

/**
 * A click on the tab at `index` until the shown document element holds more (or less) than
 * `length` characters of text. Its text, not its HTML: serialising a megabyte document on every
 * frame cost the page 20-60 ms of the time measured.
 */
export async function switchTab(session, index, { longerThan = 0, shorterThan = Infinity } = {}) {
  await installShownDocument(session);
  return timed(
    session,
    `document.querySelectorAll('.tab-scroll-hide > div')[value.index].click();`,
    `const length = window.__shownDocument()?.textContent.length ?? 0;
     return length > value.longerThan && length < value.shorterThan && { length };`,
    { index, longerThan, shorterThan: shorterThan === Infinity ? Number.MAX_SAFE_INTEGER : shorterThan },
  );
}

/**
 * The theme menu's item at `index`, clicked once the menu is open, until the frame after the root
 * carries the theme `id` (the page's colours changed, its style and layout done for that frame).
 */
export async function switchTheme(session, index, id) {
  await session.run(() => {
    if (!document.querySelector('[role="menu"]')) document.querySelector('button[aria-haspopup="menu"]').click();
  });
  await waitFor(() => session.run(() => !!document.querySelector('[role="menu"] [role="menuitem"]')), { what: 'the theme menu' });
  return timed(
    session,
    `document.querySelectorAll('[role="menu"] [role="menuitem"]')[value.index].click();`,
    `return document.documentElement.getAttribute('data-theme') === value.id && { theme: value.id };`,
    { index, id },
  );
}
