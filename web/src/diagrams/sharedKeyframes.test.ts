import { describe, expect, it } from 'vitest';
import { dropDeclaredKeyframes, pageKeyframes, withoutDeclaredKeyframes } from './sharedKeyframes';

const DASH = '@keyframes dash{to{stroke-dashoffset:0;}}';

function declaring(css: string): Map<string, string> {
  const sheet = document.createElement('style');
  sheet.textContent = css;
  document.head.append(sheet);
  try {
    return pageKeyframes();
  } finally {
    sheet.remove();
  }
}

describe('withoutDeclaredKeyframes', () => {
  const declared = declaring('@keyframes dash { 100% { stroke-dashoffset: 0 } } @keyframes fade { from { opacity: 0 } }');

  it.each([
    ['a declared rule, written otherwise', `#d{fill:red}${DASH}#d .e{animation:dash 5s}`, '#d{fill:red}#d .e{animation:dash 5s}'],
    ['both declared rules', `@keyframes fade{0%{opacity:0}}${DASH}.x{}`, '.x{}'],
    [
      'a rule of a declared name with other frames',
      '@keyframes dash{to{stroke-dashoffset:9;}}',
      '@keyframes dash{to{stroke-dashoffset:9;}}',
    ],
    ['a rule the page does not declare', '@keyframes spin{to{rotate:1turn}}', '@keyframes spin{to{rotate:1turn}}'],
    ['a declared rule inside a media rule', `@media print{${DASH}}`, `@media print{${DASH}}`],
    ['the text of a rule in a string', `.x::after{content:"${DASH}"}`, `.x::after{content:"${DASH}"}`],
    ['the text of a rule in a comment', `/* ${DASH} */.x{}`, `/* ${DASH} */.x{}`],
    ['a rule left open', '.x{}@keyframes dash{to{stroke-dashoffset:0;}', '.x{}@keyframes dash{to{stroke-dashoffset:0;}'],
    ['no keyframes at all', '#d .node rect{fill:#eee}', '#d .node rect{fill:#eee}'],
  ])('%s', (_name, css, expected) => {
    expect(withoutDeclaredKeyframes(css, declared)).toBe(expected);
  });

  it('keeps everything where the page declares no keyframes', () => {
    expect(withoutDeclaredKeyframes(DASH, new Map())).toBe(DASH);
  });
});

describe('pageKeyframes and dropDeclaredKeyframes', () => {
  it("reads the head's sheets only, and rewrites only the drawing's sheets that change", () => {
    const inBody = document.createElement('style');
    inBody.textContent = '@keyframes body-only{to{opacity:1}}';
    document.body.append(inBody);
    const declared = declaring(DASH);
    inBody.remove();
    expect([...declared.keys()]).toEqual(['dash']);

    const drawing = document.createElement('div');
    drawing.innerHTML = `<svg><style>${DASH}.a{}</style><style>.b{}</style></svg>`;
    const [changed, untouched] = Array.from(drawing.querySelectorAll('style'));
    const untouchedText = untouched!.firstChild;
    dropDeclaredKeyframes(drawing, declared);
    expect(changed!.textContent).toBe('.a{}');
    expect(untouched!.firstChild).toBe(untouchedText);
  });
});
