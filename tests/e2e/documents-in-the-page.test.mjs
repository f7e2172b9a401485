// What a document's raw HTML may do to the page that shows it: nothing beyond being shown. It
// cannot reload or move the page (the tabs stay), and the policy refuses its frames, plugin
// objects, form submissions, inline handlers and script addresses, and the page's own requests
// to outside addresses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

const PAGE = 'nerith://localhost/index.html';

async function launchReader(t, home, args = []) {
  const s = await launch({ home, args });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  return s;
}

const tabTitles = (s) =>
  s.run(() => [...document.querySelectorAll('.tab-scroll-hide [title]')].map((e) => e.getAttribute('title')));
const shownHeading = (s) => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent ?? null);

async function handOver(s, home, file, heading) {
  const later = await runDirect([file], { home });
  assert.equal(later.code, 0, later.out);
  await waitFor(async () => (await shownHeading(s)) === heading, { what: `the heading "${heading}"` });
}

test('a refresh tag and a base element in a document leave the page and its tabs alone', async (t) => {
  const home = readerHome();
  const first = writeDocument(home, 'first.md', '# First\n');
  const directives = writeDocument(
    home,
    'directives.md',
    [
      `<meta http-equiv="refresh" content="0; url=${PAGE}">`,
      '<base href="nerith://localhost/elsewhere/">',
      '# Directives',
      '[a relative link](notes.md)',
    ].join('\n\n') + '\n',
  );
  const last = writeDocument(home, 'last.md', '# Last\n');
  const s = await launchReader(t, home, [first]);
  await waitFor(async () => (await shownHeading(s)) === 'First', { what: 'the first document' });
  // A reload would start a new page without this mark.
  await s.run(() => (window.__samePage = true));

  await handOver(s, home, directives, 'Directives');
  assert.deepEqual(
    await s.run(() => ({
      directives: shownDocument().querySelectorAll('.markdown-body meta, .markdown-body base').length,
      baseURI: document.baseURI,
      link: shownDocument().querySelector('.markdown-body a').href,
    })),
    { directives: 0, baseURI: PAGE, link: 'nerith://localhost/notes.md' },
  );
  // The navigation policy refuses the view a new load on its own, whatever asks: a refresh tag
  // that reaches the page's head, and a reload.
  await s.run((page) => {
    const meta = document.createElement('meta');
    meta.httpEquiv = 'refresh';
    meta.content = `0; url=${page}`;
    document.head.append(meta);
    location.reload();
  }, PAGE);

  // A later launch's document arrives through several round trips to the native side: a page
  // that had been reloaded meanwhile would hold it alone.
  await handOver(s, home, last, 'Last');
  assert.deepEqual(await tabTitles(s), [first, directives, last]);
  assert.equal(await s.run(() => window.__samePage === true), true);
  assert.equal(await s.url(), PAGE);
});

test('the policy refuses what a raw-HTML document brings, and nothing of it runs', async (t) => {
  const home = readerHome();
  const s = await launchReader(t, home);
  await s.run(() => {
    window.__violations = [];
    window.__ran = [];
    document.addEventListener('securitypolicyviolation', (e) =>
      window.__violations.push({ directive: e.violatedDirective, blocked: e.blockedURI, policy: e.originalPolicy }),
    );
  });
  // Each probe asks for what only its own directive forbids: the page's own origin, which
  // default-src would allow, so a policy without that directive lets it through.
  const file = writeDocument(
    home,
    'forbidden.md',
    [
      '# Forbidden',
      '<iframe id="frame" src="nerith://localhost/index.html?frame"></iframe>',
      '<object id="object" type="image/png" data="nerith://localhost/nerith-light.png?object"></object>',
      '<form id="form" action="nerith://localhost/index.html" method="get"><input name="form" value="sent"><button id="submit">Send</button></form>',
      '<img id="handler" src="data:," onerror="window.__ran.push(\'handler\')">',
      '<a id="script" href="javascript:window.__ran.push(\'link\')">run</a>',
    ].join('\n\n') + '\n',
  );
  await handOver(s, home, file, 'Forbidden');

  const outcome = await s.run(async () => {
    shownDocument().getElementById('submit').click();
    shownDocument().getElementById('script').click();
    // Nothing listens on this port of this machine; the policy refuses before any connection.
    const fetched = await fetch('http://127.0.0.1:9/probe').then(
      () => 'answered',
      (e) => e.name,
    );
    return { fetched };
  });
  assert.equal(outcome.fetched, 'TypeError');

  const expected = [
    ['frame-src', 'nerith://localhost/index.html'],
    ['object-src', 'nerith://localhost/nerith-light.png'],
    ['form-action', 'nerith://localhost/index.html'],
    ['connect-src', 'http://127.0.0.1:9'],
  ];
  const seen = () => s.run(() => window.__violations);
  await waitFor(async () => {
    const violations = await seen();
    return expected.every(([directive, blocked]) =>
      violations.some((v) => v.directive.startsWith(directive) && v.blocked.startsWith(blocked)),
    );
  }, { what: 'a violation for each directive' }).catch(async (e) => {
    throw new Error(`${e.message}; violations: ${JSON.stringify(await seen())}`);
  });
  const violations = await seen();
  assert.ok(
    violations.some((v) => v.directive.startsWith('script-src') && v.blocked === 'inline'),
    `the inline handler refused: ${JSON.stringify(violations)}`,
  );
  // default-src alone would refuse that fetch too (and the report would still name connect-src),
  // so the policy the page was served must carry a connect-src of its own that admits no
  // outside address.
  const served = violations[0].policy.split(';').map((d) => d.trim());
  const connect = served.find((d) => d.startsWith('connect-src '));
  assert.ok(connect, `a connect-src in the served policy: ${violations[0].policy}`);
  assert.doesNotMatch(connect, /\s(\*|https?:|ws:|wss:)(\s|$)/);
  assert.deepEqual(await s.run(() => window.__ran), []);
  assert.deepEqual(
    await s.run(() => ({
      frameShowsThePage: !!shownDocument().getElementById('frame').contentDocument?.getElementById('root'),
      url: location.href,
    })),
    { frameShowsThePage: false, url: 'nerith://localhost/index.html' },
  );
});
