import { isMenuKey, keyboardMenuPoint } from './contextMenuKeys';

const box = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom });

describe('isMenuKey', () => {
  const plain = { shiftKey: false, ctrlKey: false, altKey: false, metaKey: false };
  it.each<[string, object, boolean]>([
    ['ContextMenu', {}, true],
    ['F10', { shiftKey: true }, true],
    ['F10', {}, false],
    ['F10', { shiftKey: true, ctrlKey: true }, false],
    ['ContextMenu', { altKey: true }, false],
    ['m', { shiftKey: true }, false],
  ])('%s %o → %s', (key, mods, expected) => {
    expect(isMenuKey({ key, ...plain, ...mods })).toBe(expected);
  });
});

describe('keyboardMenuPoint', () => {
  const area = box(200, 40, 1000, 700);
  it.each<[string, ReturnType<typeof box> | null, ReturnType<typeof box> | null, { x: number; y: number }]>([
    ['under the end of the selection', box(300, 100, 420, 120), box(250, 400, 300, 420), { x: 300, y: 120 }],
    ['under the focused link without a selection', null, box(250, 400, 300, 420), { x: 250, y: 420 }],
    ['at the area corner when the selection is scrolled away', box(300, -500, 420, -480), null, { x: 216, y: 56 }],
    ['at the area corner with neither', null, null, { x: 216, y: 56 }],
    ['kept inside the area at its bottom', box(300, 680, 420, 720), null, { x: 300, y: 699 }],
  ])('%s', (_label, selection, focused, expected) => {
    expect(keyboardMenuPoint(selection, focused, area)).toEqual(expected);
  });
});
