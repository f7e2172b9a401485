// The outline's active entry in the real window: at the end of a document the last headings
// become active, a jump into the footnotes marks the section the view is in, and the sidebar
// keeps the active entry in sight.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { privateDisplay, waitFor } from './lib/harness.mjs';
import { launchIn, readerHome, writeDocument } from './lib/view.mjs';

const para = 'A paragraph of some length that fills a line or two of the document. '.repeat(3);
const sections = Array.from({ length: 60 }, (_, i) => `## Part ${i}\n\n${para}${i === 10 ? 'A note.[^n]' : ''}\n`).join('\n');
const tail = `## Last\n\nShort.\n\n[^n]: The footnote, far below.\n`;

const activeEntry = (s) => s.run(() => document.querySelector('[aria-current="location"]')?.textContent ?? null);
const activeEntryInSight = (s) =>
  s.run(() => {
    const entry = document.querySelector('[aria-current="location"]');
    const aside = document.querySelector('aside');
    if (!entry || !aside) return false;
    const e = entry.getBoundingClientRect();
    const a = aside.getBoundingClientRect();
    return e.top >= a.top - 1 && e.bottom <= a.bottom + 1;
  });

test('the last headings become active at the end, a footnote jump marks its section, and the entry stays in sight', async (t) => {
  const { env } = await privateDisplay(t);
  const home = readerHome();
  const file = writeDocument(home, 'outline.md', `# Outline\n\n${sections}\n${tail}`);
  const s = await launchIn(t, home, env, [file]);
  await waitFor(() => s.run(() => shownDocument().getElementById('last') !== null), { what: 'the document' });

  await s.run(() => {
    const area = document.querySelector('.app-shell-scroll');
    area.scrollTop = area.scrollHeight;
  });
  await waitFor(async () => (await activeEntry(s)) === 'Last', { what: 'the last heading active at the end' });
  await waitFor(() => activeEntryInSight(s), { what: 'the last entry in sight in the sidebar' });

  // Back to part 10, then its footnote call: the view lands in the footnotes, below "Last".
  await s.run(() => shownDocument().getElementById('part-10').scrollIntoView({ block: 'start' }));
  await waitFor(async () => (await activeEntry(s)) === 'Part 10', { what: 'part 10 active' });
  await waitFor(() => activeEntryInSight(s), { what: 'part 10 in sight in the sidebar' });
  await s.run(() => shownDocument().querySelector('a[data-footnote-ref]').click());
  await waitFor(async () => (await activeEntry(s)) === 'Last', { what: 'the footnotes counted to the last section' });
  assert.equal(await activeEntryInSight(s), true);
});
