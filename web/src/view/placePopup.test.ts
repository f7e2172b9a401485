import { expect, it } from 'vitest';
import { placePopup } from './placePopup';

it.each([
  {
    label: 'below, pulled in from the right edge',
    anchor: { left: 1100, top: 6, bottom: 34 },
    height: 88,
    vw: 1200,
    vh: 800,
    expected: { left: 1016, top: 42 },
  },
  {
    label: 'above when only above fits',
    anchor: { left: 300, top: 700, bottom: 730 },
    height: 88,
    vw: 1200,
    vh: 800,
    expected: { left: 300, top: 604 },
  },
  {
    label: 'neither fits: below, then clamped',
    anchor: { left: 300, top: 100, bottom: 130 },
    height: 88,
    vw: 1200,
    vh: 220,
    expected: { left: 300, top: 124 },
  },
  {
    label: 'narrow viewport puts it at the margin',
    anchor: { left: 100, top: 6, bottom: 34 },
    height: 88,
    vw: 150,
    vh: 800,
    expected: { left: 8, top: 42 },
  },
  {
    label: 'tall popup that fits nowhere',
    anchor: { left: 300, top: 150, bottom: 180 },
    height: 200,
    vw: 1200,
    vh: 300,
    expected: { left: 300, top: 92 },
  },
  {
    label: 'anchor left of the margin',
    anchor: { left: 2, top: 6, bottom: 34 },
    height: 88,
    vw: 1200,
    vh: 800,
    expected: { left: 8, top: 42 },
  },
  {
    label: 'viewport too small for it at all',
    anchor: { left: 50, top: 20, bottom: 40 },
    height: 88,
    vw: 100,
    vh: 60,
    expected: { left: 8, top: 8 },
  },
])('$label', ({ anchor, height, vw, vh, expected }) => {
  expect(placePopup(anchor, { width: 176, height, viewportWidth: vw, viewportHeight: vh })).toEqual(expected);
});
