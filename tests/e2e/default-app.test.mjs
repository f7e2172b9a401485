// First run: the reader offers to become the default Markdown program; accepting registers it for
// real (key store and desktop entry) and the offer does not come back on the next start.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, waitFor, baseEnv } from './lib/harness.mjs';

const promptShown = (s) =>
  s.run(() => [...document.querySelectorAll('h2')].some((h) => h.textContent === 'Set as default Markdown viewer?'));

test('the first start offers the default-app prompt, accepting registers, the next start is quiet', async (t) => {
  const home = makeHome();
  t.after(() => home.remove());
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
  t.after(() => second.close());
  await waitFor(
    () => second.run(() => [...document.querySelectorAll('h1')].some((h) => h.textContent === 'Shown after the settings')),
    { what: 'the launch file' },
  );
  assert.equal(await promptShown(second), false);
});
