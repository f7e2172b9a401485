// What the document area shows while no document is open.
import { FilePlus, FileText } from 'lucide-react';
import { isDarkTheme, useAppStore } from '../state';
import { lastPathPiece } from '../view/paths';
import { openWithDialog } from './openDialog';
import { Toast, useToast } from './Toast';

export interface WelcomeScreenProps {
  loadFile: (path: string) => unknown;
}

export function WelcomeScreen({ loadFile }: WelcomeScreenProps) {
  const theme = useAppStore((s) => s.theme);
  // The stored list is taken as it was stored; an entry a hand-edited settings file made
  // something other than a path cannot be opened, so it is not offered.
  const recentFiles = useAppStore((s) => s.recentFiles).filter((p): p is string => typeof p === 'string');
  // A file that fails to open while no document is shown is reported here.
  const [toastMessage] = useToast();

  return (
    // At least as tall as the area, not at most: a long list then scrolls the whole screen, and
    // the logo and title stay reachable above it instead of being pushed out of the top.
    <div className="flex min-h-full flex-col items-center justify-center p-8 select-none">
      <img
        src={isDarkTheme(theme) ? '/nerith-light.png' : '/nerith-dark.png'}
        alt="Nerith"
        width={80}
        height={80}
        draggable={false}
        className="mb-5 h-20 w-20"
      />
      <h1 className="mb-2 text-2xl font-semibold tracking-tight">Nerith</h1>
      <p className="mb-10 max-w-md text-center text-gray-500">A quiet place to read Markdown.</p>
      <button
        type="button"
        className="group mb-10 flex flex-col items-center rounded-xl border border-[var(--border-color)] bg-[var(--sidebar-bg)] p-6 hover:bg-[var(--hover-bg)]"
        onClick={() => void openWithDialog(loadFile)}
      >
        <FilePlus size={32} className="text-[var(--link-color)] transition-transform group-hover:scale-110" />
        <span className="font-medium">Open File</span>
        <span className="mt-1 text-xs text-gray-500">Ctrl + O</span>
      </button>
      {recentFiles.length > 0 && (
        <section className="w-full max-w-lg">
          <h2 className="mb-3 text-sm font-semibold tracking-wider text-gray-500 uppercase">Recent Files</h2>
          <div className="rounded-lg border border-[var(--border-color)] bg-[var(--sidebar-bg)]">
            {recentFiles.map((path, i) => (
              <button
                key={`${i}-${path}`}
                type="button"
                className="flex w-full cursor-pointer items-center border-b border-[var(--border-color)] p-3 text-left last:border-b-0 hover:bg-[var(--hover-bg)]"
                onClick={() => void loadFile(path)}
              >
                <FileText size={18} className="mr-3 shrink-0 text-gray-400" />
                <span className="min-w-0" title={path}>
                  <span className="block truncate font-medium">{lastPathPiece(path)}</span>
                  <span className="mt-0.5 block truncate text-xs text-gray-500">{path}</span>
                </span>
              </button>
            ))}
          </div>
        </section>
      )}
      {toastMessage !== null && <Toast message={toastMessage} />}
    </div>
  );
}
