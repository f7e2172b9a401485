// Closing the window ends the whole reader, whatever it was doing: its web and network processes
// go with it, also when the page is busy with a long document.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { alive, childrenOf } from './lib/processes.mjs';
import { launch, teardown, waitFor } from './lib/harness.mjs';
import { readerHome, writeDocument } from './lib/view.mjs';



const commandOf = (pid) => {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
  } catch {
    return '?';
  }
};

// Sections of prose, lists, code and tables, as long documents hold them.
function longDocument(megabytes) {
  const section = (i) =>
    `## Section ${i}\n\n${'Some *emphasis*, a [link](https://example.org/x) and `code`. '.repeat(12)}\n\n` +
    `- one item\n- another with **bold** text\n\n\`\`\`js\nconst value = ${i};\n\`\`\`\n\n| a | b |\n|---|---|\n| ${i} | x |\n\n`;
  const parts = ['# Long document\n\n'];
  let size = 0;
  for (let i = 0; size < megabytes * 1024 * 1024; i++) {
    const s = section(i);
    parts.push(s);
    size += s.length;
  }
  return parts.join('');
}

test('closing the window while a long document renders and a long task holds the page leaves no process after 5 s', async (t) => {
  const home = readerHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const file = writeDocument(home, 'long.md', longDocument(50));
  const s = await launch({ home, args: [file] });
  atEnd(() => s.close());
  const reader = await waitFor(() => childrenOf(s.driver.pid)[0], { what: 'the reader' });
  const helpers = await waitFor(
    () => {
      const found = childrenOf(reader);
      return found.length >= 2 && found;
    },
    { what: "the reader's web and network processes" },
  );
  // The render has begun: the document's first heading is on screen, the rest still to come.
  await waitFor(
    () => s.run(() => shownDocument().querySelector('h1') !== null),
    { what: 'the start of the document', timeout: 60000 },
  );
  // And the page's thread held by one long task, as by a formula or a diagram that takes long.
  await s.run(() => {
    setTimeout(() => {
      const end = Date.now() + 60000;
      while (Date.now() < end);
    }, 0);
    return null;
  });
  await fetch(`${s.base}/session/${s.id}/window`, { method: 'DELETE', signal: AbortSignal.timeout(10000) }).catch(
    () => undefined,
  );
  const closed = Date.now();
  const all = [reader, ...helpers];
  await waitFor(() => !all.some(alive), {
    what: 'every process of the reader to end',
    timeout: 5000,
    report: () => all.filter(alive).map((pid) => `${pid} ${commandOf(pid)}`).join(', '),
  });
  assert.ok(Date.now() - closed <= 5000);
});
