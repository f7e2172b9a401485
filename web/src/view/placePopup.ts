// Where a popup anchored under a control goes: left-aligned with its anchor, below it unless only
// above fits, and always inside the viewport's margins when it fits at all.

export interface AnchorRect {
  left: number;
  top: number;
  bottom: number;
}

export interface PopupOptions {
  width: number;
  height: number;
  viewportWidth: number;
  viewportHeight: number;
  gap?: number;
  margin?: number;
}

export interface PopupPosition {
  left: number;
  top: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

export function placePopup(anchor: AnchorRect, options: PopupOptions): PopupPosition {
  const { width, height, viewportWidth, viewportHeight, gap = 8, margin = 8 } = options;
  const left = clamp(anchor.left, margin, Math.max(margin, viewportWidth - width - margin));
  const below = anchor.bottom + gap;
  const above = anchor.top - height - gap;
  const fitsBelow = below + height <= viewportHeight - margin;
  const fitsAbove = above >= margin;
  const top = fitsBelow || !fitsAbove ? below : above;
  return { left, top: clamp(top, margin, Math.max(margin, viewportHeight - height - margin)) };
}
