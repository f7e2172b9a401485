// First run: the reader offers to become the default Markdown program; accepting registers it for
// real (key store and desktop entry) and the offer does not come back on the next start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { baseEnv, exe, launch, makeHome, waitFor, teardown } from './lib/harness.mjs';

const promptShown = (s) =>
  s.run(() => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Set as default Markdown viewer?'));

test('the first start offers the default-app prompt, accepting registers, the next start is quiet', async (t) => {
  const home = makeHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const first = await launch({ home });
  await waitFor(() => promptShown(first), { what: 'the default-app prompt' });
  await first.run(() => {
    const button = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Set as default');
    button.click();
  });
  await waitFor(async () => !(await promptShown(first)), { what: 'the prompt to close after "Done"' });
  // The prompt closes as the flag's write starts; closing the window before it lands would lose it.
  const data = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
  const storedSettings = () => {
    try {
      return JSON.parse(fs.readFileSync(path.join(data, 'store.json'), 'utf8'));
    } catch {
      return {};
    }
  };
  await waitFor(() => storedSettings().hasPromptedDefault !== undefined, { what: 'the prompt flag stored' });
  await first.close();

  const keys = JSON.parse(fs.readFileSync(path.join(data, 'registry.json'), 'utf8'));
  assert.match(JSON.stringify(keys), /Nerith\.Markdown/);
  const entry = path.join(home.env.XDG_DATA_HOME, 'applications', 'io.tarnhold.nerith.desktop');
  assert.ok(fs.existsSync(entry), 'desktop entry installed');
  const handler = execFileSync('xdg-mime', ['query', 'default', 'text/markdown'], {
    env: baseEnv(home.env),
  }).toString().trim();
  assert.equal(handler, 'io.tarnhold.nerith.desktop');
  assert.deepEqual(storedSettings().hasPromptedDefault, { value: true });

  // The launch file is asked for only once the settings load has finished, so once it shows,
  // the prompt flag has been read too.
  const doc = path.join(home.files, 'shown.md');
  fs.writeFileSync(doc, '# Shown after the settings\n');
  const second = await launch({ home, args: [doc] });
  atEnd(() => second.close());
  await waitFor(
    () => second.run(() => [...shownDocument().querySelectorAll('h1')].some((h) => h.textContent === 'Shown after the settings')),
    { what: 'the launch file' },
  );
  assert.equal(await promptShown(second), false);
});

// A reader whose PATH holds none of the XDG tools, as on a desktop that lacks them.
function readerWithoutTools(home) {
  const wrapper = path.join(home.dir, 'nerith-without-tools');
  fs.writeFileSync(wrapper, `#!/bin/sh\nPATH="${path.join(home.dir, 'no-tools')}" exec "${exe}" "$@"\n`, { mode: 0o755 });
  return wrapper;
}

const pressSetAsDefault = (s) =>
  s.run(() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Set as default').click());

test('"Set as default" makes the reader the default without the XDG tools on the PATH', async (t) => {
  const home = makeHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  const s = await launch({ home, binary: readerWithoutTools(home) });
  atEnd(() => s.close());
  await waitFor(() => promptShown(s), { what: 'the default-app prompt' });
  await pressSetAsDefault(s);
  await waitFor(async () => !(await promptShown(s)), { what: 'the prompt to close after "Done"' });
  const handler = execFileSync('xdg-mime', ['query', 'default', 'text/markdown'], { env: baseEnv(home.env) })
    .toString()
    .trim();
  assert.equal(handler, 'io.tarnhold.nerith.desktop');
});

test('when the desktop entry cannot be installed the prompt stays open and says why', async (t) => {
  const home = makeHome();
  const atEnd = teardown(t);
  atEnd(() => home.remove());
  // Where the applications folder belongs there is a file: nothing can be installed there.
  fs.writeFileSync(path.join(home.env.XDG_DATA_HOME, 'applications'), 'not a folder');
  const s = await launch({ home });
  atEnd(() => s.close());
  await waitFor(() => promptShown(s), { what: 'the default-app prompt' });
  await pressSetAsDefault(s);
  const shown = await waitFor(
    () => s.run(() => document.querySelector('p.text-red-600')?.textContent ?? ''),
    { what: 'the error in the prompt' },
  );
  assert.match(shown, /^create .*applications: /);
  assert.equal(await promptShown(s), true);
  const data = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
  const stored = fs.existsSync(path.join(data, 'store.json'))
    ? JSON.parse(fs.readFileSync(path.join(data, 'store.json'), 'utf8'))
    : {};
  assert.notDeepEqual(stored.hasPromptedDefault, { value: true });
});
