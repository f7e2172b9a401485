// Settings live in the real store.json: what the reader shows at the end of one run it shows again
// at the start of the next, because the start-up load reads every setting before anything is written.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { launch, makeHome, waitFor } from './lib/harness.mjs';

function findStoreFile(dir) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) {
      const found = findStoreFile(p);
      if (found) return found;
    } else if (entry.name === 'store.json') {
      return p;
    }
  }
  return null;
}

function storedSettings(home) {
  const file = findStoreFile(home.dir);
  if (!file) return null;
  try {
    const json = JSON.parse(fs.readFileSync(file, 'utf8'));
    return { theme: json.theme?.value, fontSize: json.fontSize?.value };
  } catch {
    return null;
  }
}

const shown = (s) =>
  s.run(() => ({
    theme: document.documentElement.getAttribute('data-theme'),
    fontSize: document.documentElement.style.getPropertyValue('--base-font-size'),
  }));

const press = (s, key, shiftKey = false) =>
  s.run(
    (key, shiftKey) => window.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, ctrlKey: true, bubbles: true, cancelable: true })),
    key,
    shiftKey,
  );

test('theme light and font size 18 survive a restart through store.json', async (t) => {
  const home = makeHome();
  t.after(() => home.remove());

  const first = await launch({ home });
  try {
    await waitFor(async () => (await shown(first)).theme === 'dark', { what: 'the default theme applied' });
    await waitFor(() => storedSettings(home)?.fontSize === 16, { what: 'the defaults written after the load' });

    await press(first, 'T', true);
    for (let i = 0; i < 4 && (await shown(first)).fontSize !== '18px'; i += 1) await press(first, '=');
    assert.deepEqual(await shown(first), { theme: 'light', fontSize: '18px' });
    await waitFor(() => {
      const stored = storedSettings(home);
      return stored?.theme === 'light' && stored.fontSize === 18;
    }, { what: 'light and 18 in store.json' });
  } finally {
    await first.close();
  }

  const second = await launch({ home });
  t.after(() => second.close());
  await waitFor(async () => {
    const now = await shown(second);
    return now.theme === 'light' && now.fontSize === '18px';
  }, { what: 'light and 18 restored' });
  assert.deepEqual(storedSettings(home), { theme: 'light', fontSize: 18 });
});

test('a damaged store.json gives the defaults and is replaced by theme and font size', async (t) => {
  const home = makeHome();
  t.after(() => home.remove());
  // The settings folder is named by the application identifier.
  const dir = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(path.join(dir, 'store.json'), '{"theme": {"value": "light"');

  const s = await launch({ home });
  t.after(() => s.close());
  await waitFor(() => {
    const stored = storedSettings(home);
    return stored?.theme === 'dark' && stored.fontSize === 16;
  }, { what: 'store.json rewritten with the defaults' });
  assert.deepEqual(await shown(s), { theme: 'dark', fontSize: '16px' });
});
