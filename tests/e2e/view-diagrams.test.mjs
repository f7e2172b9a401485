// Diagrams and charts in the real window: drawn, reported when broken, redrawn for the theme, and
// their libraries left unloaded for a document that has none.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch, runDirect, waitFor } from './lib/harness.mjs';
import { asOnPaper, click, readerHome, writeDocument } from './lib/view.mjs';

const DIAGRAMS = `# Diagrams

\`\`\`mermaid
graph TD
  A[Start] --> B{Choice}
  B --> C[One]
  B --> D[Other]
\`\`\`

\`\`\`vega-lite
{
  "data": {"values": [{"a": "x", "b": 3}, {"a": "y", "b": 7}, {"a": "z", "b": 5}]},
  "transform": [{"calculate": "datum.b * 2", "as": "twice"}, {"filter": "datum.twice > 4"}],
  "mark": "bar",
  "encoding": {"x": {"field": "a", "type": "nominal"}, "y": {"field": "twice", "type": "quantitative"}}
}
\`\`\`

\`\`\`mermaid
graph TD
  A -->
\`\`\`

\`\`\`vega-lite
{ "mark": 
\`\`\`
`;

// Custom-scheme loads leave no resource timing entries, so the page notes which of its script
// files show up in the call stacks of a few DOM entry points. Mermaid's module registers a load
// listener as soon as it is evaluated; vega-embed creates elements as soon as it draws.
function noteScriptsThatRun(s) {
  return s.run(() => {
    window.__scriptsRun = new Set();
    const note = () => {
      for (const m of String(new Error().stack).matchAll(/\/assets\/([^/:\s]+\.js)/g)) window.__scriptsRun.add(m[1]);
    };
    for (const [proto, name] of [
      [EventTarget.prototype, 'addEventListener'],
      [Document.prototype, 'createElement'],
      [Document.prototype, 'createElementNS'],
    ]) {
      const original = proto[name];
      proto[name] = function (...args) {
        note();
        return original.apply(this, args);
      };
    }
  });
}

const scriptsRun = (s) => s.run(() => [...window.__scriptsRun]);

// Mermaid draws in a frame of its own, whose realm the notes above do not reach: the frame and
// the API it holds tell that Mermaid was fetched.
const mermaidFrame = (s) =>
  s.run(() => {
    const frame = document.querySelector('iframe.mermaid-measuring-frame');
    if (!frame) return null;
    return {
      loaded: !!frame.contentWindow.nerithMermaid,
      leftovers: frame.contentDocument.querySelectorAll('[id^="dmermaid-"], [id^="mermaid-"]').length,
    };
  });

// Starts a reader, lets the page note its scripts, then hands it the file as a later launch would.
async function launchThenOpen(home, file) {
  const s = await launch({ home });
  await noteScriptsThatRun(s);
  const later = await runDirect([file], { home });
  assert.equal(later.code, 0, later.out);
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body')?.children.length > 0), {
    what: 'the document to show',
  });
  return s;
}

test('diagrams and charts are drawn, broken ones are reported, and a theme change redraws them dark', async (t) => {
  const home = readerHome();
  const s = await launchThenOpen(home, writeDocument(home, 'diagrams.md', DIAGRAMS));
  t.after(() => s.close());

  const drawn = () =>
    s.run(() => ({
      svgs: shownDocument().querySelectorAll('.mermaid-diagram > svg, .vega-chart > svg').length,
      errors: [...shownDocument().querySelectorAll('pre.mermaid-error, pre.vega-error')].map((e) => e.textContent.split('\n')[0]),
      chartBackground: shownDocument().querySelector('.vega-chart > svg')?.style.backgroundColor ?? null,
      diagramId: shownDocument().querySelector('.mermaid-diagram > svg')?.id ?? null,
      diagramText: getComputedStyle(shownDocument().querySelector('.mermaid-diagram .nodeLabel, .mermaid-diagram text') ?? document.body).color,
    }));
  await waitFor(async () => (await drawn()).svgs === 2, { what: 'two drawings' });
  const dark = await drawn();
  assert.deepEqual(dark.errors, ['Mermaid render error:', 'Vega render error:']);
  assert.equal(dark.chartBackground, 'rgb(51, 51, 51)');
  // The chart's expressions are compiled at run time: all three bars pass the filter.
  assert.equal(await s.run(() => shownDocument().querySelectorAll('.vega-chart > svg .mark-rect path').length), 3);
  assert.match(await s.run(() => shownDocument().querySelector('pre.vega-error').textContent), /\nInvalid JSON: /);
  assert.equal(await s.run(() => document.querySelectorAll('[id^="dmermaid-"]').length), 0);
  // Nothing Mermaid drew, the failed diagram's error drawing included, stays behind in its frame.
  assert.deepEqual(await mermaidFrame(s), { loaded: true, leftovers: 0 });
  // Mermaid's edge animations are the page sheet's own: a keyframes rule that came into the document
  // with a drawing would restyle all of it.
  const keyframes = await s.run(() =>
    [...shownDocument().querySelectorAll('.markdown-body style')].filter((x) => x.textContent.includes('@keyframes')).length);
  assert.equal(keyframes, 0);
  const ran = await scriptsRun(s);
  assert.ok(ran.some((name) => name.startsWith('embed-')), `scripts run: ${ran}`);

  await click(s, 'button[aria-haspopup="menu"]');
  await click(s, '[role="menu"] [role="menuitem"]:first-child');
  await waitFor(async () => {
    const now = await drawn();
    return now.svgs === 2 && now.diagramId !== dark.diagramId && now.chartBackground !== 'rgb(51, 51, 51)';
  }, { what: 'the light redraw' });
  const light = await drawn();
  assert.notEqual(light.diagramText, dark.diagramText);
  assert.deepEqual(light.errors, dark.errors);
});

test('in the dark theme, diagrams and charts print their light copies in place of the dark drawings', async (t) => {
  const home = readerHome();
  const s = await launchThenOpen(home, writeDocument(home, 'diagrams.md', DIAGRAMS));
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelectorAll('[data-print-copy="drawn"]').length === 2), {
    what: 'the light copies of the diagram and the chart',
  });
  const looks = () =>
    s.run(() =>
      [...shownDocument().querySelectorAll('.mermaid-diagram, .vega-chart')].map((drawing) => {
        const copy = drawing.querySelector(':scope > .diagram-print-copy');
        const screen = drawing.querySelector(':scope > svg, :scope > .vega-embed:not(.diagram-print-copy)');
        const box = (element) => (element ? element.getBoundingClientRect().height > 0 : false);
        const node = (root) => root?.querySelector('.node rect, .node polygon, .mark-rect path');
        return { copyShown: box(copy), screenShown: box(screen), fill: node(copy) ? getComputedStyle(node(copy)).fill : null };
      }),
    );
  const onScreen = await looks();
  assert.deepEqual(onScreen.map((l) => [l.copyShown, l.screenShown]), [[false, true], [false, true]]);

  await asOnPaper(s, true);
  const onPaper = await looks();
  assert.deepEqual(onPaper.map((l) => [l.copyShown, l.screenShown]), [[true, false], [true, false]]);
  // The light look's node fill (Mermaid's default theme) and the chart's bars in their light colour.
  assert.deepEqual(onPaper.map((l) => l.fill), ['rgb(236, 236, 255)', 'rgb(76, 120, 168)']);
});

test('a document without diagrams fetches neither library', async (t) => {
  const home = readerHome();
  const s = await launchThenOpen(home, writeDocument(home, 'plain.md', '# Plain\n\nJust text.\n\n```js\nlet a = 1;\n```\n'));
  t.after(() => s.close());
  // A diagram run would have loaded the libraries by now.
  await s.run(() => new Promise((r) => setTimeout(r, 1500)));
  const ran = await scriptsRun(s);
  assert.ok(ran.some((name) => name.startsWith('index-')), `the page script itself is seen: ${ran}`);
  assert.deepEqual(ran.filter((name) => /mermaid|embed/.test(name)), []);
  assert.equal(await mermaidFrame(s), null);
});

test('the reader stays where they were when a document with diagrams reloads or the theme changes', async (t) => {
  const home = readerHome();
  const diagram = (i) => `## Part ${i}\n\nSome text before diagram ${i}.\n\n\`\`\`mermaid\ngraph TD\n  A${i}[Start] --> B${i}{Choice}\n  B${i} --> C${i}[One]\n  B${i} --> D${i}[Other]\n  C${i} --> E${i}[End]\n\`\`\`\n`;
  const text = (version) => `# Ten diagrams\n\nVersion ${version}.\n\n${Array.from({ length: 10 }, (_, i) => diagram(i + 1)).join('\n')}`;
  const file = writeDocument(home, 'ten-diagrams.md', text(1));
  const s = await launchThenOpen(home, file);
  t.after(() => s.close());
  const state = () =>
    s.run(() => {
      const scroller = document.querySelector('.app-shell-scroll');
      return {
        svgs: shownDocument().querySelectorAll('.mermaid-diagram > svg').length,
        printCopies: shownDocument().querySelectorAll('[data-print-copy]').length,
        pending: shownDocument().querySelectorAll('code.language-mermaid').length,
        version: shownDocument().querySelector('.markdown-body p')?.textContent,
        diagramId: shownDocument().querySelector('.mermaid-diagram > svg')?.id ?? null,
        scrollTop: Math.round(scroller.scrollTop),
        bottom: Math.round(scroller.scrollHeight - scroller.clientHeight),
      };
    });
  await waitFor(async () => (await state()).svgs === 10, { what: 'ten drawings' });
  await s.run(() => {
    const scroller = document.querySelector('.app-shell-scroll');
    scroller.scrollTop = scroller.scrollHeight;
  });
  const atEnd = await state();
  assert.ok(atEnd.scrollTop > 1000 && atEnd.scrollTop === atEnd.bottom, JSON.stringify(atEnd));

  writeDocument(home, 'ten-diagrams.md', text(2));
  const reloaded = await waitFor(async () => {
    const now = await state();
    return now.version === 'Version 2.' && now.svgs === 10 && now.printCopies === 10 && now.scrollTop === atEnd.scrollTop && now;
  }, { what: 'the reloaded document drawn at the same place, with its copies for paper' });

  // Every style sheet that comes into the page's document or leaves it restyles all of it: while
  // the diagrams are drawn again, the only ones that come and go are the drawings' own.
  await s.run(() => {
    window.__sheetsMoved = 0;
    const count = (nodes) => {
      for (const node of nodes) {
        if (node.nodeType !== 1 || node.classList.contains('mermaid-diagram')) continue;
        if (node.matches('style') || node.querySelector('style')) window.__sheetsMoved += 1;
      }
    };
    window.__sheetsSeen = (records) => {
      for (const record of records) {
        count(record.addedNodes);
        count(record.removedNodes);
      }
    };
    window.__sheetsObserver = new MutationObserver(window.__sheetsSeen);
    window.__sheetsObserver.observe(document, { childList: true, subtree: true });
    window.__sheetsObserver.observe(shownDocument(), { childList: true, subtree: true });
  });
  await click(s, 'button[aria-haspopup="menu"]');
  await click(s, '[role="menu"] [role="menuitem"]:first-child');
  await waitFor(async () => {
    const now = await state();
    return now.diagramId !== reloaded.diagramId && now.svgs === 10 && now.pending === 0 && now.scrollTop === atEnd.scrollTop;
  }, { what: 'the light redraw at the same place' });
  assert.equal(await s.run(() => (window.__sheetsSeen(window.__sheetsObserver.takeRecords()), window.__sheetsMoved)), 0);
});
