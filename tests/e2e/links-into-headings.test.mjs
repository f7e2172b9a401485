// Links into another document's heading, in the real window: a Markdown link "other.md#heading"
// and a wiki link "[[Name#Heading]]" open the document and land on the heading, not at its top.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { privateDisplay, waitFor } from './lib/harness.mjs';
import { find, launchIn, readerHome, writeDocument } from './lib/view.mjs';

const filler = Array.from({ length: 80 }, (_, i) => `Filler paragraph ${i + 1}.`).join('\n\n');

async function clickLink(s, css) {
  const found = await find(s, `.markdown-body ${css}`);
  await s.request('POST', `/element/${found}/click`, {});
}

const shownHeading = (s) => s.run(() => shownDocument().querySelector('h1')?.textContent ?? null);
const headingTop = (s, id) => s.run((i) => shownDocument().getElementById(i)?.getBoundingClientRect().top ?? null, id);
const waitForHeadingAtTop = (s, id) =>
  waitFor(async () => {
    const top = await headingTop(s, id);
    return top !== null && top < 200 && top > -50;
  }, { what: `the heading #${id} at the top` });

test('a link to a heading of another document opens it at that heading, by a Markdown and a wiki link', async (t) => {
  const { env } = await privateDisplay(t);
  const home = readerHome();
  const start = writeDocument(home, 'start.md', '# Start\n\n[to two](other.md#section-two) and [[Getting Started#Install]]\n');
  writeDocument(home, 'other.md', `# Other\n\n${filler}\n\n## Section two\n\n${filler}\n`);
  writeDocument(home, 'Getting Started.md', `# Getting Started\n\n${filler}\n\n## Install\n\n${filler}\n`);
  const s = await launchIn(t, home, env, [start]);
  await waitFor(() => s.run(() => shownDocument().querySelector('a.wikilink') !== null), { what: 'the links' });

  await clickLink(s, 'a[href="other.md#section-two"]');
  await waitFor(async () => (await shownHeading(s)) === 'Other', { what: 'the other document' });
  await waitForHeadingAtTop(s, 'section-two');

  await s.run(() => document.querySelector('[title$="start.md"]').click());
  await waitFor(async () => (await shownHeading(s)) === 'Start', { what: 'the start document again' });
  await clickLink(s, 'a.wikilink');
  await waitFor(async () => (await shownHeading(s)) === 'Getting Started', { what: 'the wiki target' });
  await waitForHeadingAtTop(s, 'install');
  assert.equal(await s.run(() => document.querySelector('[role="status"]')?.textContent ?? ''), '');
});
