// The document's own right-click menu. It opens at the pointer and keeps the text selection
// (and the pin) as they are while it is used. It takes the focus on its first item, is used with
// the arrows, Home, End and Enter, and closes on Escape.
import { useRef, type MouseEvent } from 'react';
import { useMenuKeys } from './keyboardFocus';

export interface ContextMenuState {
  x: number;
  y: number;
  /** What "Copy" copies; no "Copy" item when empty. */
  selectedText: string;
}

export interface ContextMenuActions {
  copy(text: string): void;
  refresh(): void;
  save(): void;
  print(): void;
}

interface ContextMenuProps {
  menu: ContextMenuState;
  actions: ContextMenuActions;
  onClose(): void;
}

const ITEM = 'block w-full px-4 py-2 text-left hover:bg-[var(--hover-bg)]';

export function ContextMenu({ menu, actions, onClose }: ContextMenuProps) {
  const root = useRef<HTMLDivElement>(null);
  useMenuKeys(root, onClose);
  const choose = (action: () => void) => () => {
    action();
    onClose();
  };
  const keepSelection = (event: MouseEvent) => {
    event.stopPropagation();
    event.preventDefault();
  };
  return (
    <div
      ref={root}
      role="menu"
      className="fixed z-50 min-w-48 rounded-md border border-[var(--border-color)] bg-[var(--bg-color)] py-1 text-sm text-[var(--text-color)] shadow-lg"
      style={{ left: menu.x, top: menu.y }}
      onMouseDown={keepSelection}
      onClick={(event) => event.stopPropagation()}
    >
      {menu.selectedText !== '' && (
        <>
          <button type="button" role="menuitem" className={ITEM} onClick={choose(() => actions.copy(menu.selectedText))}>
            Copy
          </button>
          <div role="separator" className="my-1 h-px bg-[var(--border-color)]" />
        </>
      )}
      <button type="button" role="menuitem" className={ITEM} onClick={choose(actions.refresh)}>
        Refresh document
      </button>
      <button type="button" role="menuitem" className={ITEM} onClick={choose(actions.save)}>
        Save as Markdown...
      </button>
      <button type="button" role="menuitem" className={ITEM} onClick={choose(actions.print)}>
        Print
      </button>
    </div>
  );
}
