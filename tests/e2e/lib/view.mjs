// Driving the document view like a user would: keys, clicks and right clicks through WebDriver's
// actions, a home whose settings keep the first-run prompt away, and screenshots.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { artifacts, launch, makeHome, SHOWN_DOCUMENT } from './harness.mjs';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
export const CONTROL = '\uE009';
export const SHIFT = '\uE008';
export const ENTER = '\uE007';

// The first element `css` names in the page, or else in the shown document's own tree, which the
// driver's own lookup does not reach.
export async function find(s, css) {
  const script = `${SHOWN_DOCUMENT}
    const found = document.querySelector(arguments[0]) ?? shownDocument().querySelector(arguments[0]);
    if (!found) throw new Error('no element matches ' + arguments[0]);
    return found;`;
  const found = await s.request('POST', '/execute/sync', { script, args: [css] });
  return found[ELEMENT];
}

function keyActions(...chords) {
  const actions = [];
  for (const chord of chords) {
    const keys = Array.isArray(chord) ? chord : [...chord];
    for (const k of keys) actions.push({ type: 'keyDown', value: k });
    for (const k of [...keys].reverse()) actions.push({ type: 'keyUp', value: k });
  }
  return actions;
}

// Each argument is one chord: a string types its characters one by one, an array presses its
// keys together (modifiers first).
export async function press(s, ...chords) {
  for (const chord of chords) {
    const steps = Array.isArray(chord) ? keyActions(chord) : keyActions(...[...chord].map((c) => [c]));
    await s.request('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: steps }] });
  }
  await s.request('DELETE', '/actions');
}

export async function pointer(s, css, button, { x = 0, y = 0 } = {}) {
  const origin = { [ELEMENT]: await find(s, css) };
  await s.request('POST', '/actions', {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', origin, x, y, duration: 0 },
          { type: 'pointerDown', button },
          { type: 'pointerUp', button },
        ],
      },
    ],
  });
  await s.request('DELETE', '/actions');
}

export const click = (s, css, offset) => pointer(s, css, 0, offset);
export const rightClick = (s, css, offset) => pointer(s, css, 2, offset);

// A private home whose settings say the default-app prompt was answered, so that no modal
// layer covers the document.
export function readerHome() {
  const home = makeHome();
  const folder = path.join(home.env.XDG_DATA_HOME, 'io.tarnhold.nerith');
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, 'store.json'), JSON.stringify({ hasPromptedDefault: { value: true } }));
  return home;
}

export function writeDocument(home, name, text) {
  const file = path.join(home.files, name);
  fs.writeFileSync(file, text);
  return file;
}

// Screenshots are taken a frame after the action, once the page has painted it. Under Xvfb the
// driver's screenshot never returns once the page composites a layer (drawn diagrams, fixed
// popups), so those are taken of the X screen instead, when ImageMagick's `import` is there.
export async function settledScreenshot(s, name, { ofScreen = false } = {}) {
  await s.run(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  if (!ofScreen) return s.screenshot(name);
  fs.mkdirSync(artifacts, { recursive: true });
  const file = path.join(artifacts, `${name}.png`);
  try {
    // Other readers may share the screen: take this session's window, found by its process.
    const reader = execFileSync('pgrep', ['-P', String(s.driver.pid)]).toString().trim().split('\n')[0];
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', reader, '--name', '^Nerith$'])
      .toString().trim().split('\n')[0];
    execFileSync('import', ['-window', window, file], { stdio: 'ignore' });
  } catch {
    return null;
  }
  return file;
}

// Launches the reader on the test's display; the test's end closes it and removes the home.
export async function launchIn(t, home, env, args = []) {
  const s = await launch({ home, args, env });
  t.after(async () => {
    await s.close();
    home.remove();
  });
  return s;
}

// The web view cannot be switched to print media from here, so every media rule of the page's
// sheets is turned to what it means on paper (print rules hold, screen-only rules do not), or back
// again. Answers how many rules it turned.
export function asOnPaper(s, onPaper) {
  return s.run((onPaper) => {
    const flips = { print: 'all', 'not print': 'not all' };
    const back = { all: 'print', 'not all': 'not print' };
    let count = 0;
    // The document's own tree adopts the documents' sheet, which has print rules of its own.
    for (const sheet of [...document.styleSheets, ...shownDocument().adoptedStyleSheets]) {
      for (const rule of sheet.cssRules) {
        if (!(rule instanceof CSSMediaRule)) continue;
        const to = (onPaper ? flips : back)[rule.media.mediaText];
        if (to) {
          rule.media.mediaText = to;
          count += 1;
        }
      }
    }
    return count;
  }, onPaper);
}
