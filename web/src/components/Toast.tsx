// The page's one status message, shown by the document view or, while no document is open, by
// the welcome screen. A newer message replaces the shown one and restarts its time; the view that
// shows it lends its `showToast` to the page while it is mounted.
import { useCallback, useEffect, useRef, useState } from 'react';

export const TOAST_DURATION_MS = 3200;

let shownBy: ((text: string) => void) | null = null;

/** Shows a status message in the view on screen (the document view or the welcome screen). */
export function showToast(text: string): void {
  shownBy?.(text);
}

/** The view's message state: the text shown (or null) and the function that shows one. */
export function useToast(): [string | null, (text: string) => void] {
  const [message, setMessage] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const show = useCallback((text: string) => {
    if (text === '') return;
    setMessage(text);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setMessage(null), TOAST_DURATION_MS);
  }, []);

  useEffect(() => {
    shownBy = show;
    return () => {
      if (shownBy === show) shownBy = null;
      clearTimeout(timer.current);
    };
  }, [show]);

  return [message, show];
}

export function Toast({ message }: { message: string }) {
  return (
    <div
      role="status"
      aria-live="polite"
      className="fixed right-6 bottom-6 z-50 max-w-sm rounded-md border border-[var(--border-color)] bg-[var(--sidebar-bg)] px-4 py-3 text-sm text-[var(--text-color)] shadow-lg"
    >
      {message}
    </div>
  );
}
