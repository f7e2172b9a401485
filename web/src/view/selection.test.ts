import { describe, expect, it } from 'vitest';
import { lastPathPiece } from './paths';
import { chooseMenuText, hitsRects, type CapturedSelection } from './selection';

const pin: CapturedSelection = { selectedText: 'pinned', rects: [{ left: 10, top: 10, width: 100, height: 20 }] };
const fresh: CapturedSelection = { selectedText: 'fresh', rects: [{ left: 200, top: 10, width: 50, height: 20 }] };
const none: CapturedSelection = { selectedText: '', rects: [] };

describe('chooseMenuText', () => {
  it.each([
    { label: 'pin hit wins over a fresh selection', pin, hit: true, fresh, text: 'pinned', after: pin },
    { label: 'fresh selection becomes the pin', pin, hit: false, fresh, text: 'fresh', after: fresh },
    { label: 'pin not hit, nothing selected: its text, no boxes', pin, hit: false, fresh: none, text: 'pinned', after: null },
    { label: 'no pin and no selection', pin: null, hit: false, fresh: none, text: '', after: null },
  ])('$label', ({ pin: before, hit, fresh: selection, text, after }) => {
    expect(chooseMenuText(before, hit, selection)).toEqual({ menuText: text, pin: after });
  });
});

describe('hitsRects', () => {
  it.each([
    { label: 'inside', x: 50, y: 20, hit: true },
    { label: 'within the 4 px slack', x: 6, y: 34, hit: true },
    { label: 'just outside the slack', x: 5, y: 20, hit: false },
    { label: 'below', x: 50, y: 35, hit: false },
  ])('$label', ({ x, y, hit }) => {
    expect(hitsRects(x, y, pin.rects)).toBe(hit);
  });
});

describe('lastPathPiece', () => {
  it.each([
    { path: 'C:\\docs\\notes.md', piece: 'notes.md' },
    { path: '/home/u/b.markdown', piece: 'b.markdown' },
    { path: 'D:\\out/copy.md', piece: 'copy.md' },
    { path: 'C:\\notes\\', piece: '' },
    { path: 'plain.md', piece: 'plain.md' },
  ])('$path', ({ path, piece }) => {
    expect(lastPathPiece(path)).toBe(piece);
  });
});
