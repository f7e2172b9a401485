// The modal layer both dialogs share: dims the window, centres one panel, closes on a click on the
// dimmed layer, on its close button or on Escape. It holds the focus while shown: Tab moves only
// among the panel's controls, and keys never reach what lies behind it.
import { useRef, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { useDialogKeys } from './keyboardFocus';

export interface ModalOverlayProps {
  onClose: () => void;
  /** Tailwind width class of the panel. */
  widthClass: string;
  children: ReactNode;
}

export function ModalOverlay({ onClose, widthClass, children }: ModalOverlayProps) {
  const panel = useRef<HTMLDivElement>(null);
  useDialogKeys(panel, onClose);
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/40" onClick={onClose}>
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        tabIndex={-1}
        className={`relative ${widthClass} select-none rounded-xl border border-[var(--border-color)] bg-[var(--bg-color)] p-6 shadow-2xl`}
        onClick={(e) => e.stopPropagation()}
      >
        <button
          type="button"
          aria-label="Close"
          className="absolute top-3 right-3 rounded p-1 text-[var(--text-color)] opacity-50 hover:bg-[var(--hover-bg)] hover:opacity-100"
          onClick={onClose}
        >
          <X size={16} />
        </button>
        <div className="flex flex-col items-center text-center">{children}</div>
      </div>
    </div>
  );
}
