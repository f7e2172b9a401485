import type { Frames } from '../slicedInsertion';

/** Frames that run only when the test says so. */
export function heldFrames() {
  const waiting = new Map<number, (time: number) => void>();
  let next = 1;
  const frames: Frames = {
    request: (callback) => {
      waiting.set(next, callback);
      return next++;
    },
    cancel: (handle) => void waiting.delete(handle),
  };
  let time = 0;
  /** Runs the waiting frame, `after` ms after the one before. */
  const runOne = (after = 16) => {
    const [handle, callback] = waiting.entries().next().value ?? [];
    if (!callback) return false;
    waiting.delete(handle!);
    callback((time += after));
    return true;
  };
  return { frames, runOne, pending: () => waiting.size };
}
