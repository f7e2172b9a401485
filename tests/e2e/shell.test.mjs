// The app shell in the real window: documents arrive from the command line, a later launch and a
// real drag-and-drop, follow their file on disk, and the theme changes the palette. Screenshots of
// the sample document in every theme the reader offers are kept as artefacts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { artifacts, makeHome, privateDisplay, root, runDirect, waitFor } from './lib/harness.mjs';
import { asOnPaper, launchIn } from './lib/view.mjs';

const IDENTIFIER = 'io.tarnhold.nerith';

// A home whose settings file already holds `settings` (each wrapped as the page stores them).
function homeWithSettings(settings) {
  const home = makeHome();
  const folder = path.join(home.env.XDG_DATA_HOME, IDENTIFIER);
  fs.mkdirSync(folder, { recursive: true });
  const wrapped = Object.fromEntries(Object.entries(settings).map(([k, value]) => [k, { value }]));
  fs.writeFileSync(path.join(folder, 'store.json'), JSON.stringify(wrapped));
  return home;
}

function storedSettings(home) {
  try {
    return JSON.parse(fs.readFileSync(path.join(home.env.XDG_DATA_HOME, IDENTIFIER, 'store.json'), 'utf8'));
  } catch {
    return {};
  }
}

function readerWindow(x, session) {
  const pid = execFileSync('pgrep', ['-P', String(session.driver.pid)]).toString().trim().split('\n')[0];
  return x('xdotool', 'search', '--onlyvisible', '--pid', pid, '--name', '^Nerith$').trim().split('\n')[0];
}

// The X server's picture of the window: what the reader really painted.
async function screenshot(x, session, name) {
  // Two frames, so what the last action changed is on screen.
  await session.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  fs.mkdirSync(artifacts, { recursive: true });
  const file = path.join(artifacts, `${name}.png`);
  x('import', '-window', readerWindow(x, session), file);
  return file;
}

const shownHeading = (s) => s.run(() => shownDocument().querySelector('.markdown-body h1')?.textContent ?? null);
const tabTitles = (s) =>
  s.run(() => [...document.querySelectorAll('.tab-scroll-hide [title]')].map((e) => e.getAttribute('title')));

function waitForHeading(s, text) {
  return waitFor(async () => (await shownHeading(s)) === text, { what: `the heading "${text}"` });
}

test('a launch file opens in one tab, heads the recent files and follows its file on disk', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = homeWithSettings({ hasPromptedDefault: true, recentFiles: ['/old/notes.md'] });
  const file = path.join(home.files, 'watched.md');
  fs.writeFileSync(file, '# First\n');
  const s = await launchIn(t, home, env, [file]);

  await waitForHeading(s, 'First');
  assert.deepEqual(await tabTitles(s), [file]);
  await waitFor(() => storedSettings(home).recentFiles?.value?.[0] === file, { what: 'the recent files written' });
  assert.deepEqual(storedSettings(home).recentFiles.value, [file, '/old/notes.md']);

  fs.writeFileSync(file, '# Edited in place\n');
  await waitForHeading(s, 'Edited in place');

  // Editors that save atomically write a new file and rename it over the old name.
  const temp = path.join(home.files, '.watched.md.tmp');
  fs.writeFileSync(temp, '# Saved by rename\n');
  fs.renameSync(temp, file);
  await waitForHeading(s, 'Saved by rename');

  fs.writeFileSync(file, '# Still followed\n');
  await waitForHeading(s, 'Still followed');
  assert.deepEqual(await tabTitles(s), [file]);
});

test('a second launch hands its file over as a second tab and raises the window', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = homeWithSettings({ hasPromptedDefault: true });
  const first = path.join(home.files, 'first.md');
  const second = path.join(home.files, 'second.md');
  fs.writeFileSync(first, '# One\n');
  fs.writeFileSync(second, '# Two\n');
  const s = await launchIn(t, home, env, [first]);
  await waitForHeading(s, 'One');
  const window = readerWindow(x, s);
  x('xdotool', 'windowunmap', '--sync', window);

  const later = await runDirect([second], { home, env });
  assert.equal(later.code, 0, later.out);
  await waitForHeading(s, 'Two');
  assert.deepEqual(await tabTitles(s), [first, second]);
  await waitFor(() => x('xwininfo', '-id', window).includes('IsViewable'), {
    what: 'the window shown again',
  });
});

// A real XDND drag from a tiny GTK source window beside the reader onto the reader's document area.
async function dragOntoReader({ env, x }, home, s, files) {
  const exe = path.join(home.dir, 'drag_source');
  if (!fs.existsSync(exe)) {
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0']).toString().trim().split(/\s+/);
    execFileSync('cc', ['-o', exe, path.join(root, 'tests/e2e/lib/drag_source.c'), ...flags]);
  }
  const uris = files.map((f) => `file://${f.split('/').map(encodeURIComponent).join('/')}`);
  // Records the phases the page is sent, beside the page's own listener.
  await s.run(async () => {
    const post = (cmd, args) => window.webkit.messageHandlers.nerith.postMessage(JSON.stringify({ cmd, args }));
    window.__dropPhases = [];
    if (window.__dropListener) return;
    const registry = window.__nerithEvents;
    const id = await post('event|listen', { event: 'file-drop', target: { kind: 'Window', label: registry.windowLabel } });
    registry.add(id, 'file-drop', (e) => window.__dropPhases.push(e.payload.type));
    window.__dropListener = id;
  });
  const source = spawn(exe, ['1250', '50', ...uris], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, ...env },
  });
  try {
    await new Promise((resolve, reject) => {
      readline.createInterface({ input: source.stdout }).on('line', (l) => l === 'ready' && resolve());
      source.once('exit', (code) => reject(new Error(`drag source exited with ${code}`)));
    });
    const id = x('xdotool', 'search', '--sync', '--onlyvisible', '--name', '^drag source$').trim().split('\n')[0];
    const geometry = x('xdotool', 'getwindowgeometry', '--shell', id);
    const g = Object.fromEntries(geometry.trim().split('\n').map((l) => l.split('=')));
    const [sx, sy] = [Number(g.X) + Number(g.WIDTH) / 2, Number(g.Y) + Number(g.HEIGHT) / 2];
    const xdo = (...args) => x('xdotool', ...args);
    xdo('mousemove', '--sync', sx, sy);
    xdo('mousedown', 1);
    // Past GTK's drag threshold, then across to the reader in steps, each a full XDND round.
    // (--sync waits out a timeout for every move while the source holds the pointer grab.)
    for (let i = 1; i <= 12; i++) xdo('mousemove', sx - i * ((sx - 600) / 12), sy + i * ((400 - sy) / 12));
    // Release only once the reader has answered the drag's position: GTK drops nothing before.
    let nudge = 0;
    await waitFor(
      async () => {
        xdo('mousemove', 600 + (nudge++ % 2), 400);
        return s.run(() => window.__dropPhases.includes('over'));
      },
      { what: 'the drag over the reader' },
    );
    xdo('mouseup', 1);
    await waitFor(() => s.run(() => window.__dropPhases.includes('drop')), { what: 'the drop delivered' });
  } finally {
    source.kill('SIGTERM');
  }
}

test('a real drop opens a Markdown file; a .png first opens nothing', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = homeWithSettings({ hasPromptedDefault: true });
  const picture = path.join(home.files, 'picture.png');
  const dropped = path.join(home.files, 'dropped file.md');
  const marker = path.join(home.files, 'marker.md');
  fs.writeFileSync(picture, 'not really a picture');
  fs.writeFileSync(dropped, '# Dropped\n');
  fs.writeFileSync(marker, '# Marker\n');
  const s = await launchIn(t, home, env);
  await waitFor(() => s.run(() => document.body.textContent.includes('A quiet place to read Markdown.')), {
    what: 'the welcome screen',
  });

  await dragOntoReader({ env, x }, home, s, [picture, dropped]);
  // A later drop that opens is the sign the first one was delivered and ignored.
  await dragOntoReader({ env, x }, home, s, [marker, dropped]);
  await waitForHeading(s, 'Marker');
  assert.deepEqual(await tabTitles(s), [marker]);
});

test('switching theme changes the palette and the code colours; screenshots of the sample', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = homeWithSettings({ hasPromptedDefault: true, theme: 'dark' });
  const sample = path.join(home.files, 'sample.md');
  fs.copyFileSync(path.join(root, 'docs/sample.md'), sample);
  const s = await launchIn(t, home, env, [sample]);
  await waitForHeading(s, 'A Walk Through the Reader');
  await waitFor(() => s.run(() => !!shownDocument().querySelector('.mermaid-diagram svg') && !!shownDocument().querySelector('.vega-chart svg')), {
    what: 'the diagram and the chart drawn',
  });

  const look = () =>
    s.run(() => {
      const css = (selector, property) => {
        const e = document.querySelector(selector) ?? shownDocument().querySelector(selector);
        return e ? getComputedStyle(e).getPropertyValue(property) : null;
      };
      return {
        theme: document.documentElement.dataset.theme,
        body: css('body', 'background-color'),
        text: css('.markdown-body p', 'color'),
        keyword: css('.markdown-body .hljs-keyword', 'color'),
        blockCode: css('.markdown-body pre code.hljs', 'color'),
        topBar: css('.no-print', 'background-color'),
      };
    });

  assert.deepEqual(await look(), {
    theme: 'dark',
    body: 'rgb(26, 24, 34)',
    text: 'rgb(229, 220, 201)',
    keyword: 'rgb(255, 123, 114)',
    blockCode: 'rgb(201, 209, 217)',
    topBar: 'rgb(16, 14, 22)',
  });
  const centred = await s.run(() =>
    [...shownDocument().querySelectorAll('.mermaid-diagram, .vega-chart')].map((block) => {
      const outer = block.getBoundingClientRect();
      const drawn = block.querySelector('svg').getBoundingClientRect();
      return Math.abs(drawn.left - outer.left - (outer.right - drawn.right)) < 2;
    }),
  );
  assert.deepEqual(centred, [true, true]);
  // The footnotes' heading carries a class the utilities must not style: it shows like any h2.
  const footnotes = await s.run(() => {
    const h = shownDocument().getElementById('footnote-label');
    return { text: h.textContent, height: h.getBoundingClientRect().height, position: getComputedStyle(h).position };
  });
  assert.equal(footnotes.text, 'Footnotes');
  assert.equal(footnotes.position, 'static');
  assert.ok(footnotes.height > 10, `footnotes heading ${footnotes.height}px high`);
  await screenshot(x, s, 'sample-dark');

  x('xdotool', 'windowfocus', '--sync', readerWindow(x, s));
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+shift+t');
  await waitFor(async () => (await look()).theme === 'light', { what: 'the light theme' });
  assert.deepEqual(await look(), {
    theme: 'light',
    body: 'rgb(251, 248, 241)',
    text: 'rgb(42, 37, 56)',
    keyword: 'rgb(215, 58, 73)',
    blockCode: 'rgb(42, 37, 56)',
    topBar: 'rgb(236, 229, 210)',
  });
  await waitFor(() => storedSettings(home).theme?.value === 'light', { what: 'the theme stored' });

  // Two steps up: the document follows the base size, the chrome does not.
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+equal', 'ctrl+equal');
  const sizes = () =>
    s.run(() => ({
      text: getComputedStyle(shownDocument().querySelector('.markdown-body p')).fontSize,
      h1: getComputedStyle(shownDocument().querySelector('.markdown-body h1')).fontSize,
      tab: getComputedStyle(document.querySelector('.tab-scroll-hide [title] span')).fontSize,
    }));
  await waitFor(async () => (await sizes()).text === '20px', { what: 'the text at 20px' });
  assert.deepEqual(await sizes(), { text: '20px', h1: '40px', tab: '12px' });
  x('xdotool', 'key', '--clearmodifiers', 'ctrl+0');
  await waitFor(async () => (await sizes()).text === '16px', { what: 'the text back at 16px' });
  // The chart is drawn again for the new theme; give it that before the picture.
  await waitFor(() => s.run(() => !!shownDocument().querySelector('.vega-chart svg')), { what: 'the chart redrawn' });
  await screenshot(x, s, 'sample-light');
  for (const [name, selector] of [['callouts', '.callout'], ['diagrams', '.mermaid-diagram'], ['code', 'pre']]) {
    await s.run((sel) => shownDocument().querySelector(sel).scrollIntoView({ block: 'start' }), selector);
    await screenshot(x, s, `sample-light-${name}`);
  }
});

test('the print style hides the chrome and prints on the light palette, black on white', async (t) => {
  const { env } = await privateDisplay(t);
  const home = homeWithSettings({ hasPromptedDefault: true, theme: 'dark' });
  const file = path.join(home.files, 'print.md');
  fs.writeFileSync(
    file,
    [
      '---\ntitle: Printed\n---',
      '# Printed',
      'Some text.',
      '> A quotation.',
      '```js\nconst s = "text";\n```',
      '| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |',
    ].join('\n\n') + '\n',
  );
  const s = await launchIn(t, home, env, [file]);
  await waitForHeading(s, 'Printed');
  const measure = () =>
    s.run(() => {
      const css = (selector, property) =>
        getComputedStyle(document.querySelector(selector) ?? shownDocument().querySelector(selector))[property];
      return {
        topBar: css('.no-print', 'display'),
        sidebar: css('aside.no-print', 'display'),
        body: css('body', 'backgroundColor'),
        heading: css('.markdown-body h1', 'color'),
        text: css('.markdown-body p', 'color'),
        codeBlock: css('.markdown-body pre', 'backgroundColor'),
        codeText: css('.markdown-body pre code', 'color'),
        codeString: css('.markdown-body pre .hljs-string', 'color'),
        quotation: css('.markdown-body blockquote', 'backgroundColor'),
        quotationText: css('.markdown-body blockquote', 'color'),
        tableRow: css('.markdown-body tr:nth-child(2n)', 'backgroundColor'),
        frontMatter: css('.markdown-frontmatter', 'backgroundColor'),
        shell: css('.app-shell', 'overflow'),
      };
    });
  const onScreen = await measure();
  assert.ok((await asOnPaper(s, true)) >= 3, 'print and screen-only rules in the sheet');
  const printed = await measure();
  await asOnPaper(s, false);
  assert.deepEqual(await measure(), onScreen, 'the screen again once the rules are back');

  // The light palette's code background (#f0ead8), black text; the GitHub theme's string colour.
  const lightCodeBg = 'rgb(240, 234, 216)';
  assert.deepEqual(printed, {
    topBar: 'none',
    sidebar: 'none',
    body: 'rgb(255, 255, 255)',
    heading: 'rgb(0, 0, 0)',
    text: 'rgb(0, 0, 0)',
    codeBlock: lightCodeBg,
    codeText: 'rgb(0, 0, 0)',
    codeString: 'rgb(3, 47, 98)',
    quotation: lightCodeBg,
    quotationText: 'rgb(0, 0, 0)',
    tableRow: lightCodeBg,
    frontMatter: lightCodeBg,
    shell: 'visible',
  });
  assert.equal(onScreen.codeBlock, 'rgb(34, 31, 45)', 'the dark code background on screen');
});

test('Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+W and Ctrl+F typed on the real keyboard', async (t) => {
  const { env, x } = await privateDisplay(t);
  const home = homeWithSettings({ hasPromptedDefault: true });
  const files = ['A', 'B', 'C'].map((name) => {
    const file = path.join(home.files, `${name}.md`);
    fs.writeFileSync(file, `# ${name}\n\nText of ${name}.\n`);
    return file;
  });
  const s = await launchIn(t, home, env, [files[0]]);
  await waitForHeading(s, 'A');
  for (const file of files.slice(1)) assert.equal((await runDirect([file], { home, env })).code, 0);
  await waitFor(async () => (await tabTitles(s)).length === 3, { what: 'three tabs' });
  await waitForHeading(s, 'C');

  // The keys reach the window under the pointer: no window manager hands out the focus here.
  x('xdotool', 'mousemove', '--window', readerWindow(x, s), 600, 400);
  x('xdotool', 'click', 1);
  await s.run(() => {
    window.__keys = [];
    window.addEventListener('keydown', (e) => window.__keys.push(`${e.key}/${e.code}`), true);
  });
  const keys = () => s.run(() => window.__keys.join(' '));

  for (const [chord, heading] of [
    ['ctrl+Tab', 'A'],
    ['ctrl+shift+Tab', 'C'],
    ['ctrl+shift+Tab', 'B'],
    ['ctrl+Tab', 'C'],
  ]) {
    x('xdotool', 'key', chord);
    await waitForHeading(s, heading).catch(async (e) => {
      throw new Error(`${chord}: ${e.message}; keys seen: ${await keys()}`);
    });
  }
  x('xdotool', 'key', 'ctrl+shift+Tab');
  await waitForHeading(s, 'B');
  x('xdotool', 'key', 'ctrl+w');
  await waitFor(async () => (await tabTitles(s)).join() === [files[0], files[2]].join(), { what: 'B closed' });
  await waitForHeading(s, 'C');
  x('xdotool', 'key', 'ctrl+f');
  await waitFor(() => s.run(() => document.activeElement?.placeholder === 'Find in document...'), {
    what: 'the search field focused',
  });
});
