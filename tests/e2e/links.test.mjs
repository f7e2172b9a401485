// Links in a shown document lead where they point: sibling and ancestor documents open in tabs,
// missing and executable targets say why not, web addresses go to the URL opener, local images
// load through the shell and in-document anchors scroll.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, waitFor } from './lib/harness.mjs';
import { find } from './lib/view.mjs';

// A 1x1 PNG.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

// A home whose settings say the default-app prompt was already answered, so no modal layer
// covers the document, and a document tree:
//   files/Plan.md, files/a/b/doc.md, files/a/b/notes.md, files/a/b/run.sh, files/a/b/pic.png
function fixture() {
  const home = makeHome('nerith-links-');
  const settings = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
  fs.mkdirSync(settings, { recursive: true });
  fs.writeFileSync(path.join(settings, 'store.json'), JSON.stringify({ hasPromptedDefault: { value: true } }));
  const dir = path.join(home.files, 'a', 'b');
  fs.mkdirSync(dir, { recursive: true });
  const filler = Array.from({ length: 80 }, (_, i) => `Filler paragraph ${i + 1}.`).join('\n\n');
  const doc = path.join(dir, 'doc.md');
  fs.writeFileSync(
    doc,
    [
      '# Doc',
      '',
      '[next](notes) [[Plan]] [gone](missing.md) [script](run.sh) [web](https://example.test/page) [intro](#intro)',
      '',
      '<a href="https://example.test/blank" target="_blank">new window</a>',
      '',
      '![pic](pic.png)',
      '',
      filler,
      '',
      '## intro',
      '',
      filler,
      '',
    ].join('\n'),
  );
  fs.writeFileSync(path.join(dir, 'notes.md'), '# Notes\n\nSibling notes.\n');
  fs.writeFileSync(path.join(home.files, 'Plan.md'), '# Plan\n\nThe plan.\n');
  fs.writeFileSync(path.join(dir, 'run.sh'), '#!/bin/sh\necho hi\n', { mode: 0o755 });
  fs.writeFileSync(path.join(dir, 'pic.png'), PIXEL);
  const openLog = path.join(home.dir, 'opened.log');
  return { home, dir, doc, openLog, plan: path.join(home.files, 'Plan.md'), notes: path.join(dir, 'notes.md') };
}

async function showDoc(t) {
  const f = fixture();
  const s = await launch({ args: [f.doc], home: f.home, env: { NERITH_E2E_OPEN_LOG: f.openLog } });
  t.after(async () => {
    await s.close();
    f.home.remove();
  });
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body a[href="notes"]') !== null), {
    what: 'the document with its links',
  });
  return { s, f };
}

// A real pointer click through the driver, so the event runs the page's own dispatch.
async function clickLink(s, css) {
  const found = await find(s, `.markdown-body ${css}`);
  await s.request('POST', `/element/${found}/click`, {});
}

const activeTabTitle = (s) => s.run(() => document.querySelector('.tab-active')?.getAttribute('title') ?? null);
const tabTitles = (s) =>
  s.run(() => Array.from(document.querySelectorAll('[title]'), (e) => e.getAttribute('title')));
const toast = (s) => s.run(() => document.querySelector('[role="status"]')?.textContent ?? '');

test('a link to a sibling name without extension opens its Markdown file in a second tab', async (t) => {
  const { s, f } = await showDoc(t);
  await clickLink(s, 'a[href="notes"]');
  await waitFor(async () => (await activeTabTitle(s)) === f.notes, { what: 'the notes tab' });
  const titles = await tabTitles(s);
  assert.ok(titles.includes(f.doc) && titles.includes(f.notes), `tabs: ${titles}`);
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body')?.textContent.includes('Sibling notes.')), {
    what: 'the notes text',
  });
});

test('a wiki link finds its document two folders up', async (t) => {
  const { s, f } = await showDoc(t);
  await clickLink(s, 'a.wikilink');
  await waitFor(async () => (await activeTabTitle(s)) === f.plan, { what: 'the plan tab' });
});

test('missing and executable targets say why, web addresses go to the URL opener', async (t) => {
  const { s, f } = await showDoc(t);
  await clickLink(s, 'a[href="missing.md"]');
  await waitFor(async () => (await toast(s)) === 'File not found: missing.md', { what: 'the not-found message' });

  await clickLink(s, 'a[href="run.sh"]');
  const refusal =
    `Refused to launch an executable from a document link: ${path.join(f.dir, 'run.sh')}. ` +
    'Open it from your file manager if you trust it.';
  await waitFor(async () => (await toast(s)) === refusal, { what: 'the refusal message' });

  await clickLink(s, 'a[href="https://example.test/page"]');
  await waitFor(() => fs.existsSync(f.openLog) && fs.readFileSync(f.openLog, 'utf8') === 'https://example.test/page\n', {
    what: 'the recorded URL',
  });
  // A link that asks for a new window opens once: the page handles it, and the shell facility's
  // script passes over the click the page already prevented. The plain link once more marks
  // the end of what that click could have sent.
  await clickLink(s, 'a[target="_blank"]');
  await clickLink(s, 'a[href="https://example.test/page"]');
  const opened = () => fs.readFileSync(f.openLog, 'utf8').split('\n').filter(Boolean);
  await waitFor(() => opened().filter((u) => u === 'https://example.test/page').length === 2, {
    what: 'the second recorded URL',
  });
  assert.deepEqual(opened().sort(), ['https://example.test/blank', 'https://example.test/page', 'https://example.test/page']);
  // The web view itself followed none of the links.
  assert.match(await s.url(), /^nerith:\/\/localhost\/index\.html$/);
  assert.equal(await activeTabTitle(s), f.doc);
});

test('an image next to the document is shown and an anchor scrolls to its heading', async (t) => {
  const { s } = await showDoc(t);
  await waitFor(
    () =>
      s.run(() => {
        const img = shownDocument().querySelector('.markdown-body img');
        return img.getAttribute('src').startsWith('asset://') && img.complete && img.naturalWidth === 1;
      }),
    { what: 'the image loaded through the shell' },
  );

  const top = () => s.run(() => shownDocument().getElementById('intro')?.getBoundingClientRect().top ?? null);
  assert.ok((await top()) > 1000, 'the heading starts below the window');
  await clickLink(s, 'a[href="#intro"]');
  await waitFor(async () => (await top()) < 200, { what: 'the heading scrolled to the top' });
});

// The shell facility checks a "_blank" link's address on the main thread; a 30,000-character one
// once overflowed its stack and killed the reader.
test('a very long web link with target _blank is opened and the reader lives on', async (t) => {
  const f = fixture();
  const address = `https://example.test/${'a'.repeat(40000)}`;
  const doc = path.join(f.home.files, 'long-link.md');
  fs.writeFileSync(doc, `# Long\n\n<a href="${address}" target="_blank" id="long">a long link</a>\n`);
  const s = await launch({ args: [doc], home: f.home, env: { NERITH_E2E_OPEN_LOG: f.openLog } });
  t.after(async () => {
    await s.close();
    f.home.remove();
  });
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body a#long') !== null), { what: 'the link' });
  await clickLink(s, 'a#long');
  await waitFor(() => fs.existsSync(f.openLog) && fs.readFileSync(f.openLog, 'utf8').includes(`${address}\n`), {
    what: 'the recorded address',
  });
  assert.deepEqual(await s.invoke('path_exists', { path: f.home.files }), { ok: true, value: true });
});

test('a folder that no program opens is refused in the words of this system, with its message', async (t) => {
  const home = makeHome();
  // No system folder of applications, so that nothing is registered for folders; GTK's settings
  // schemas are still found.
  const noApplications = path.join(home.dir, 'no-applications');
  fs.mkdirSync(noApplications);
  const s = await launch({
    home,
    env: { XDG_DATA_DIRS: noApplications, GSETTINGS_SCHEMA_DIR: '/usr/share/glib-2.0/schemas' },
  });
  t.after(() => s.close());
  const folder = path.join(home.files, 'pictures');
  fs.mkdirSync(folder);
  const answer = await s.invoke('open_local_path', { path: folder });
  assert.equal(answer.ok, false);
  assert.match(answer.error, /^Opening with the default application failed: \S/);
  assert.doesNotMatch(answer.error, /Windows/);
});
