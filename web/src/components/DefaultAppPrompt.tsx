// Offers at start-up to register the reader as the user's handler for Markdown files.
import { useLayoutEffect, useRef, useState } from 'react';
import { Settings } from 'lucide-react';
import { nativeBridge } from '../native/nativeBridge';
import { ModalOverlay } from './ModalOverlay';

export const CLOSE_AFTER_SUCCESS_MS = 1200;

type Status = 'idle' | 'working' | 'ok' | 'err';

export interface DefaultAppPromptProps {
  /** Called with whether `hasPromptedDefault` is to be stored. */
  onClose: (remember: boolean) => void;
}

const BUTTON = 'flex-1 rounded-lg px-4 py-2 text-sm';

export function DefaultAppPrompt({ onClose }: DefaultAppPromptProps) {
  const [dontShowAgain, setDontShowAgain] = useState(false);
  const [status, setStatus] = useState<Status>('idle');
  const [error, setError] = useState<string | null>(null);
  // The close after a success is deliberately not cancelled by an earlier close: it still stores
  // the flag, so the latest onClose is kept for it.
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  });

  const register = async () => {
    setStatus('working');
    setError(null);
    try {
      await nativeBridge.openDefaultAppsSettings();
      setStatus('ok');
      setTimeout(() => onCloseRef.current(true), CLOSE_AFTER_SUCCESS_MS);
    } catch (e) {
      setStatus('err');
      setError(String(e));
    }
  };

  const dismiss = () => onClose(dontShowAgain);
  const mainText = status === 'working' ? 'Working...' : status === 'ok' ? 'Done' : 'Set as default';

  return (
    <ModalOverlay onClose={dismiss} widthClass="w-[380px]">
      <div className="mb-4 flex h-12 w-12 items-center justify-center rounded-full bg-[var(--sidebar-bg)]">
        <Settings size={24} className="text-[var(--link-color)]" />
      </div>
      <h2 className="mb-2 text-lg font-bold">Set as default Markdown viewer?</h2>
      <p className="mb-6 text-sm leading-relaxed text-gray-500">
        Open <code className="rounded bg-[var(--sidebar-bg)] px-1.5 py-0.5 text-xs">.md</code> files directly with Nerith by setting it as
        your default app.
      </p>
      <div className="mb-4 flex w-full gap-3">
        <button type="button" className={`${BUTTON} border border-[var(--border-color)] hover:bg-[var(--hover-bg)]`} onClick={dismiss}>
          Not now
        </button>
        <button
          type="button"
          className={`${BUTTON} bg-[var(--link-color)] font-medium text-white hover:opacity-90 disabled:opacity-70`}
          disabled={status === 'working' || status === 'ok'}
          onClick={() => void register()}
        >
          {mainText}
        </button>
      </div>
      {status === 'err' && <p className="mb-2 text-xs break-words text-red-600">{error}</p>}
      <label className="flex cursor-pointer items-center gap-2 text-xs text-gray-500">
        <input type="checkbox" checked={dontShowAgain} onChange={(e) => setDontShowAgain(e.target.checked)} />
        Don't show again
      </label>
    </ModalOverlay>
  );
}
