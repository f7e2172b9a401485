// Ctrl/Meta + wheel zoom. Deltas accumulate (opposite signs cancel) and every 50 units make one
// 1 px step; whatever one event brings beyond that is dropped with the reset, so a single large
// delta never jumps more than one step.
import { clampFontSize } from './fontSize';

export const WHEEL_STEP_THRESHOLD = 50;

export interface WheelZoomResult {
  accumulator: number;
  /** The new font size, or null when this event makes no step. */
  fontSize: number | null;
}

export function wheelZoom(accumulator: number, deltaY: number, fontSize: number): WheelZoomResult {
  const total = accumulator + deltaY;
  if (Math.abs(total) < WHEEL_STEP_THRESHOLD) return { accumulator: total, fontSize: null };
  // Scrolling down (positive) makes the text smaller.
  const step = total > 0 ? -1 : 1;
  return { accumulator: 0, fontSize: clampFontSize(fontSize + step) };
}
