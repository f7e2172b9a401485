// A document's own style elements reach that document alone: not the chrome, and not another open
// tab, whose path, headings and links its selectors cannot see. Every rule here asks for a remote
// background image from a local server, so a rule that matched would show as a request.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

async function requestLog(t) {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push(request.url);
    response.writeHead(404).end();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  return { seen, base: `http://127.0.0.1:${server.address().port}` };
}

test("a document's style cannot restyle the chrome or reach another tab's content", async (t) => {
  const { seen, base } = await requestLog(t);
  const home = readerHome();
  const secret = writeDocument(
    home,
    'secret-bank.md',
    '# Salary review\n\nSee [the project](secret-project.md) and [[Secret Project]].\n',
  );
  const hostile = writeDocument(
    home,
    'hostile.md',
    [
      '# Hostile',
      '',
      '<p class="own">Its own paragraph.</p>',
      '',
      '<style>',
      `.own { background-image: url(${base}/own-paragraph.png); }`,
      '.tab-scroll-hide, aside, .no-print { display: none !important; }',
      `[title*="secret-bank"] { background-image: url(${base}/leak-other-tab-path.png); }`,
      `body:has(h1[id*="salary"]) { background-image: url(${base}/leak-other-doc-heading.png); }`,
      `h1[id*="salary"] { background-image: url(${base}/leak-other-doc-heading-rule.png); }`,
      `:is(html, body, div):has(a[href*="secret-project"]) { background-image: url(${base}/leak-other-doc-link.png); }`,
      '</style>',
      '',
    ].join('\n'),
  );
  const s = await launch({ args: [secret], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent === 'Salary review'), {
    what: 'the secret document',
  });
  const opened = await runDirect([hostile], { home });
  assert.equal(opened.code, 0, opened.out);
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body .own') !== null), { what: 'the hostile document' });
  // Its own rule applies to its own content: the server hears of it, so it would hear of the others.
  await waitFor(() => seen.includes('/own-paragraph.png'), { what: "the document's own rule at work" });

  const chrome = () =>
    s.run(() => {
      const drawn = (selector) => {
        const element = document.querySelector(selector);
        return element !== null && getComputedStyle(element).display !== 'none' && element.getBoundingClientRect().height > 0;
      };
      return { tabs: drawn('.tab-scroll-hide'), toolbar: drawn('.no-print'), outline: drawn('aside') };
    });
  assert.deepEqual(await chrome(), { tabs: true, toolbar: true, outline: true });
  // The secret tab again, then the hostile one: each restyle of both documents gives the rules
  // another chance to match.
  await s.run(() => document.querySelector('.tab-scroll-hide [title$="secret-bank.md"]').click());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent === 'Salary review'), {
    what: 'the secret tab shown again',
  });
  await s.run(() => document.querySelector('.tab-scroll-hide [title$="hostile.md"]').click());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body .own') !== null), { what: 'the hostile tab again' });
  await s.run(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.deepEqual(await chrome(), { tabs: true, toolbar: true, outline: true });
  assert.deepEqual(
    seen.filter((url) => url.startsWith('/leak')),
    [],
  );
});
