// "Save as Markdown..." from the document's context menu, through the real GTK save dialog.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, waitFor } from './lib/harness.mjs';
import { click, readerHome, rightClick, writeDocument } from './lib/view.mjs';

// The dialog takes real key events, which go to whichever window holds the X focus; a reader that
// another suite starts on the same screen meanwhile takes it. So this runs only when asked for,
// on a screen of its own: NERITH_E2E_DIALOG=1 E2E_JOBS=1 tests/e2e/run.sh
const alone = process.env.NERITH_E2E_DIALOG === '1';

test('"Save as Markdown..." writes the document through the save dialog and names the file', { skip: !alone && 'set NERITH_E2E_DIALOG=1 and run it alone' }, async (t) => {
  const home = readerHome();
  const text = '# Notes\n\nKept as written.\n';
  const s = await launch({ args: [writeDocument(home, 'notes.md', text)], home });
  t.after(() => s.close());
  await waitFor(() => s.run(() => document.querySelector('.markdown-body p') !== null), { what: 'the document' });

  await rightClick(s, '.markdown-body h1');
  await click(s, '[role="menu"] [role="menuitem"]:nth-of-type(2)');
  const reader = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
  const dialog = await waitFor(() => {
    const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', reader, '--name', '.']).toString().trim().split('\n');
    return ids.find((id) => execFileSync('xdotool', ['getwindowname', id]).toString().trim() !== 'Nerith');
  }, { what: 'the save dialog' });
  const target = path.join(home.files, 'copy.md');
  // GTK takes only real key events, which go to the focused window; other readers starting on the
  // same screen may take the focus, so it is set again right before each step.
  const toDialog = (...step) => execFileSync('xdotool', ['windowfocus', '--sync', dialog, ...step]);
  toDialog('key', '--clearmodifiers', 'ctrl+a');
  toDialog('type', '--delay', '20', target);
  toDialog('key', 'Return');

  await waitFor(() => s.run(() => document.querySelector('[role="status"]')?.textContent === 'Saved: copy.md'), {
    what: '"Saved: copy.md"',
  });
  assert.equal(fs.readFileSync(target, 'utf8'), text);
});
