// "Save as Markdown..." from the document's context menu, through the real GTK save dialog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, privateDisplay, waitFor } from './lib/harness.mjs';
import { click, readerHome, rightClick, writeDocument } from './lib/view.mjs';

// The dialog takes real key events, which go to whichever window holds the X focus, so the test
// runs on a display of its own where no other suite's reader can take it.
test('"Save as Markdown..." writes the document through the save dialog and names the file', async (t) => {
  const display = await privateDisplay(t);
  const x = (...args) => execFileSync('xdotool', args, { env: { ...process.env, ...display.env } });
  const home = readerHome();
  const text = '# Notes\n\nKept as written.\n';
  const s = await launch({ args: [writeDocument(home, 'notes.md', text)], home, env: display.env });
  t.after(() => s.close());
  await waitFor(() => s.run(() => shownDocument().querySelector('.markdown-body p') !== null), { what: 'the document' });

  await rightClick(s, '.markdown-body h1');
  await click(s, '[role="menu"] [role="menuitem"]:nth-of-type(2)');
  const reader = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const dialog = await waitFor(() => {
    const ids = x('search', '--onlyvisible', '--pid', reader, '--name', '.').toString().trim().split('\n');
    return ids.find((id) => x('getwindowname', id).toString().trim() !== 'Nerith');
  }, { what: 'the save dialog' });
  const target = path.join(home.files, 'copy.md');
  const toDialog = (...step) => x('windowfocus', '--sync', dialog, ...step);
  toDialog('key', '--clearmodifiers', 'ctrl+a');
  toDialog('type', '--delay', '20', target);
  toDialog('key', 'Return');

  await waitFor(() => s.run(() => document.querySelector('[role="status"]')?.textContent === 'Saved: copy.md'), {
    what: '"Saved: copy.md"',
  });
  assert.equal(fs.readFileSync(target, 'utf8'), text);
});
