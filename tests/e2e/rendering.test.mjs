// Documents are processed in a module worker served by the reader's own page scheme, and a shown
// document follows its file through quick saves to the text the file ends with.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, root, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';

const FIXTURES = path.join(root, 'web/test/fixtures/markdown');

/** In the page: the address of its Markdown worker, known only to the built entry script, which names it. */
async function workerAddress() {
  const page = await (await fetch('/index.html')).text();
  const entry = await (await fetch(page.match(/<script type="module"[^>]* src="([^"]+)"/)[1])).text();
  return new URL(entry.match(/\/assets\/markdownWorker-[\w-]+\.js/)[0], location.href).href;
}

test('the Markdown worker loads from the page scheme and gives every fixture its expected HTML', async (t) => {
  const home = readerHome();
  const s = await launch({ home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  const fixtures = fs
    .readdirSync(FIXTURES, { withFileTypes: true })
    .filter((d) => d.isDirectory())
    .map((d) => ({
      name: d.name,
      input: fs.readFileSync(path.join(FIXTURES, d.name, 'input.md'), 'utf8'),
      expected: fs.readFileSync(path.join(FIXTURES, d.name, 'expected.html'), 'utf8'),
    }));
  const address = await s.run(workerAddress);
  const results = await s.run(
    async (inputs, address) => {
      const worker = new Worker(address, { type: 'module' });
      const replies = await new Promise((resolve, reject) => {
        const got = [];
        worker.onerror = (e) => reject(new Error(`worker: ${e.message}`));
        worker.onmessage = ({ data }) => got.push(data) === inputs.length && resolve(got);
        inputs.forEach((text, i) => worker.postMessage({ id: i + 1, text }));
      });
      worker.terminate();
      return { address, html: replies.sort((a, b) => a.id - b.id).map((r) => r.result?.html ?? `error: ${r.error}`) };
    },
    fixtures.map((f) => f.input),
    address,
  );
  assert.match(results.address, /^nerith:\/\/localhost\/assets\/markdownWorker-/);
  fixtures.forEach((f, i) => assert.equal(results.html[i], f.expected, f.name));
});

test('a document with math opened at launch shows every formula the processor gives it', async (t) => {
  // The page's workers load KaTeX apart from the rest of their script: the first one ahead of any
  // document, the others only for a text with math.
  const home = readerHome();
  const input = fs.readFileSync(path.join(FIXTURES, 'math/input.md'), 'utf8');
  const expected = fs.readFileSync(path.join(FIXTURES, 'math/expected.html'), 'utf8');
  const s = await launch({ args: [writeDocument(home, 'math.md', input)], home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  const formulas = (html) =>
    s.run((html) => {
      const root = html === null ? shownDocument().querySelector('.markdown-body') : new DOMParser().parseFromString(html, 'text/html').body;
      return [...(root?.querySelectorAll('.katex, .katex-error') ?? [])].map((e) => e.textContent);
    }, html);
  const want = await formulas(expected);
  assert.ok(want.length >= 4);
  await waitFor(async () => (await formulas(null)).length === want.length, { what: 'the formulas' });
  assert.deepEqual(await formulas(null), want);
});

test('a long document is shared among several workers and shows as the worker gives it whole', async (t) => {
  const home = readerHome();
  // Equal titles, definitions at both ends used everywhere, and fences holding heading lines, on
  // both sides of wherever the document is cut.
  const sections = Array.from(
    { length: 2000 },
    (_, i) => `## Section ${i % 7}\n\nText ${i} with [a reference][ref-${i % 5}] and [[Note ${i}]].\n\n\`\`\`js\nlet x = ${i};\n\n# not a heading\n\`\`\`\n\n`,
  );
  const text = `[ref-0]: /first\n\n${sections.join('')}${[1, 2, 3, 4].map((k) => `[ref-${k}]: /r${k}\n`).join('')}[ref-0]: /ignored\n`;
  const file = writeDocument(home, 'long.md', text);
  const s = await launch({ args: [file], home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  const address = await s.run(workerAddress);
  // The shell tells the page the processors the process may use: its affinity, inherited from here.
  assert.equal(await s.run(() => window.__nerithUsableCores), os.availableParallelism());
  const outline = (root) => ({
    headings: [...root.querySelectorAll('h1, h2, h3, h4, h5, h6')].map((h) => `${h.id} ${h.textContent}`),
    links: [...root.querySelectorAll('a')].map((a) => a.getAttribute('href')),
    code: root.querySelectorAll('pre code').length,
  });
  await waitFor(() => s.run(() => shownDocument().querySelectorAll('.markdown-body h2').length === 2000), {
    what: 'the long document',
    timeout: 60000,
  });
  const { shown, whole } = await s.run(
    async (text, address, outlineSource) => {
      const outline = eval(outlineSource);
      const worker = new Worker(address, { type: 'module' });
      const reply = await new Promise((resolve, reject) => {
        worker.onerror = (e) => reject(new Error(`worker: ${e.message}`));
        worker.onmessage = ({ data }) => resolve(data);
        worker.postMessage({ id: 1, text });
      });
      worker.terminate();
      const parsed = new DOMParser().parseFromString(`<body>${reply.result.html}</body>`, 'text/html');
      return { shown: outline(shownDocument().querySelector('.markdown-body')), whole: outline(parsed.body) };
    },
    text,
    address,
    outline.toString(),
  );
  assert.equal(shown.headings.length, 2000);
  assert.equal(shown.headings[7], 'section-0-1 Section 0');
  assert.equal(shown.links[0], '/first');
  assert.deepEqual(shown, whole);
});

test('a burst of quick truncate-and-write saves ends on the full text of the last save', async (t) => {
  const home = readerHome();
  const file = writeDocument(home, 'live.md', '# Save 0\n\nfirst text\n');
  const s = await launch({ args: [file], home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  const shown = () =>
    s.run(() => ({
      title: shownDocument().querySelector('.markdown-body h1')?.textContent ?? null,
      paragraphs: shownDocument().querySelectorAll('.markdown-body p').length,
    }));
  await waitFor(async () => (await shown()).title === 'Save 0', { what: 'the first text' });
  // The watch is set after the first text is read, so it may not be in place yet when that text
  // shows; a probe save repeated until it shows proves that it is.
  await waitFor(
    async () => {
      fs.writeFileSync(file, '# Watched\n');
      return (await shown()).title === 'Watched';
    },
    { what: 'the reader watching the file', interval: 200 },
  );

  // Each save empties the file and writes it again in two pieces, as an editor's plain save does,
  // so that reads may meet an empty or a cut file.
  const save = (i) => `# Save ${i}\n\n${Array.from({ length: 120 }, (_, j) => `Paragraph ${j} of save ${i}.`).join('\n\n')}\n`;
  for (let i = 1; i <= 25; i += 1) {
    const text = save(i);
    const fd = fs.openSync(file, 'w');
    fs.writeSync(fd, text.slice(0, text.length / 2));
    fs.writeSync(fd, text.slice(text.length / 2));
    fs.closeSync(fd);
  }
  let seen;
  await waitFor(
    async () => {
      seen = await shown();
      return seen.title === 'Save 25' && seen.paragraphs === 120;
    },
    { what: 'the full text of the last save', timeout: 30000, report: () => JSON.stringify(seen) },
  );
  assert.equal(fs.readFileSync(file, 'utf8'), save(25));
});

test('the math faces are in the font set of the page and of the diagram frame, and no style sheet declares a face', async (t) => {
  const home = readerHome();
  const file = writeDocument(home, 'math.md', '# Math\n\nInline $a^2 + b^2 = c^2$ and $\\mathbb{R}$.\n\n```mermaid\ngraph TD\n  A --> B\n```\n');
  const s = await launch({ args: [file], home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  await waitFor(() => s.run(() => !!shownDocument().querySelector('.markdown-body .katex') && !!shownDocument().querySelector('.mermaid-diagram svg')), {
    what: 'the formula and the drawing',
    timeout: 30000,
  });
  const fonts = await s.run(() => {
    // While a sheet declares a face, every sheet that comes or goes restyles and lays out the whole document.
    const declared = (doc) => {
      let found = 0;
      const walk = (rules) => {
        for (const rule of rules) {
          if (rule instanceof doc.defaultView.CSSFontFaceRule) found += 1;
          else if (rule.cssRules) walk(rule.cssRules);
        }
      };
      for (const sheet of doc.styleSheets) walk(sheet.cssRules);
      return found;
    };
    const faces = (doc) => [...doc.fonts].map((f) => `${f.family} ${f.style} ${f.weight} ${f.display}`).sort();
    const frame = document.querySelector('iframe.mermaid-measuring-frame').contentDocument;
    return {
      declared: declared(document) + declared(frame),
      page: faces(document),
      frame: faces(frame),
      loaded: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family).sort(),
    };
  });
  assert.equal(fonts.declared, 0);
  assert.equal(fonts.page.length, 20);
  assert.ok(fonts.page.includes('KaTeX_Main normal 400 block') && fonts.page.includes('KaTeX_AMS normal 400 block'), fonts.page.join(', '));
  assert.deepEqual(fonts.frame, fonts.page);
  // The faces the formula is set in are fetched, as they were from the rules; those of other alphabets are not.
  for (const family of ['KaTeX_AMS', 'KaTeX_Main', 'KaTeX_Math']) assert.ok(fonts.loaded.includes(family), fonts.loaded.join(', '));
  for (const family of ['KaTeX_Fraktur', 'KaTeX_Script', 'KaTeX_Typewriter']) assert.ok(!fonts.loaded.includes(family), fonts.loaded.join(', '));
});

test('every ::before and ::after that is drawn has the box the reset gives, as when the reset named every element', async (t) => {
  // Inside the documents the reset names only the pseudo-elements that have content there: one
  // drawn elsewhere would lose its border-box sizing and its zeroed margins, paddings and borders.
  const home = readerHome();
  const text = [
    fs.readFileSync(path.join(FIXTURES, 'callouts/input.md'), 'utf8'),
    fs.readFileSync(path.join(FIXTURES, 'math/input.md'), 'utf8'),
    '$$\n\\boxed{x} + \\cancel{y}\n$$\n\n$$\n\\begin{equation} z \\end{equation}\n$$',
    '```vega-lite\n{"data": {"values": [{"a": "x", "b": 3}]}, "mark": "bar", "encoding": {"x": {"field": "a", "type": "nominal"}, "y": {"field": "b", "type": "quantitative"}}}\n```',
    '```mermaid\ngraph TD\n  A --> B\n```',
  ].join('\n\n');
  const s = await launch({ args: [writeDocument(home, 'pseudo.md', text)], home });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  await waitFor(() => s.run(() => !!shownDocument().querySelector('.markdown-body .vega-chart svg') && !!shownDocument().querySelector('.markdown-body .mermaid-diagram svg')), {
    what: 'the chart and the drawing',
    timeout: 30000,
  });
  const drawnPseudos = () =>
    s.run(() => {
      const box = ['box-sizing', 'margin', 'padding', 'border-style', 'border-width'];
      const seen = [];
      for (const element of [...document.querySelectorAll('body *'), ...shownDocument().querySelectorAll('*')]) {
        for (const pseudo of ['::before', '::after']) {
          const style = getComputedStyle(element, pseudo);
          if (style.content === 'none' || style.content === 'normal') continue;
          const where = element.closest('.katex') ? 'math' : element.closest('.document-body') ? 'document' : 'page';
          seen.push(`${where} ${element.tagName.toLowerCase()}.${[...element.classList].join('.')}${pseudo}: ${box.map((p) => style.getPropertyValue(p)).join(' / ')}`);
        }
      }
      return seen;
    });
  const narrowed = await drawnPseudos();
  const widened = await s.run(() => {
    const find = (rules) => {
      for (const rule of rules) {
        if (rule instanceof CSSStyleRule && rule.selectorText.startsWith('*,') && rule.style.boxSizing === 'border-box') return rule;
        const inner = rule.cssRules && find(rule.cssRules);
        if (inner) return inner;
      }
      return null;
    };
    // The page's sheet and the documents' each hold the reset.
    const resets = [...document.styleSheets, ...shownDocument().adoptedStyleSheets].map((sheet) => find(sheet.cssRules)).filter(Boolean);
    const before = resets.map((reset) => reset.selectorText);
    for (const reset of resets) reset.selectorText = '*, ::after, ::before';
    return before.length === 2 && before[0] === before[1] ? before[0] : before;
  });
  assert.match(widened, /:where\(/);
  assert.deepEqual(await drawnPseudos(), narrowed);
  for (const owner of ['document span.callout-icon', 'math span.stretchy', 'math span.eqn-num'])
    assert.ok(narrowed.some((x) => x.startsWith(owner)), `${owner}: ${narrowed.join('\n')}`);
});
