import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { ContextMenu } from './ContextMenu';
import { menuKeyIndex, nextFocusIndex } from './keyboardFocus';
import { ModalOverlay } from './ModalOverlay';

describe('focus moves', () => {
  it.each<[string, number, number, number | null]>([
    ['ArrowDown', 0, 3, 1],
    ['ArrowDown', 2, 3, 0],
    ['ArrowDown', -1, 3, 0],
    ['ArrowUp', 0, 3, 2],
    ['ArrowUp', -1, 3, 2],
    ['Home', 2, 3, 0],
    ['End', 0, 3, 2],
    ['a', 0, 3, null],
  ])('menu %s from %i of %i → %s', (key, at, count, expected) => {
    expect(menuKeyIndex(key, at, count)).toBe(expected);
  });

  it.each<[number, number, boolean, number]>([
    [0, 3, false, 1],
    [2, 3, false, 0],
    [0, 3, true, 2],
    [-1, 3, false, 0],
    [-1, 3, true, 2],
  ])('Tab from %i of %i (backwards %s) → %i', (at, count, backwards, expected) => {
    expect(nextFocusIndex(at, count, backwards)).toBe(expected);
  });
});

function Page({ onClose }: { onClose: () => void }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      <button type="button">Behind</button>
      {open && (
        <ModalOverlay
          widthClass="w-80"
          onClose={() => {
            onClose();
            setOpen(false);
          }}
        >
          <button type="button">First</button>
          <label>
            <input type="checkbox" /> Tick
          </label>
        </ModalOverlay>
      )}
    </>
  );
}

describe('a modal dialog', () => {
  it('takes the focus, keeps Tab inside, keeps keys from what is behind, closes on Escape and gives the focus back', () => {
    const onClose = vi.fn();
    render(<Page onClose={onClose} />);
    const opener = screen.getByText('Open');
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog');
    expect(dialog.contains(document.activeElement)).toBe(true);
    const visited: string[] = [];
    for (let i = 0; i < 4; i++) {
      fireEvent.keyDown(document.activeElement!, { key: 'Tab' });
      visited.push((document.activeElement as HTMLElement).getAttribute('aria-label') ?? document.activeElement!.textContent!.trim() ?? '');
    }
    fireEvent.keyDown(document.activeElement!, { key: 'Unidentified', code: 'Tab', shiftKey: true });
    expect(dialog.contains(document.activeElement)).toBe(true);
    expect(visited.map((v) => v || 'checkbox')).toEqual(['First', 'checkbox', 'Close', 'First']);

    // Escape is the dialog's alone: nothing behind it hears it.
    const behind = vi.fn();
    window.addEventListener('keydown', behind);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    window.removeEventListener('keydown', behind);
    expect(behind).not.toHaveBeenCalled();
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });
});

describe('the context menu', () => {
  const actions = { copy: vi.fn(), refresh: vi.fn(), save: vi.fn(), print: vi.fn() };

  it('takes the focus on its first item, moves with the arrows, Home and End, and closes on Escape', () => {
    const onClose = vi.fn();
    render(<ContextMenu menu={{ x: 10, y: 10, selectedText: 'words' }} actions={actions} onClose={onClose} />);
    const focusedText = () => document.activeElement?.textContent;
    expect(focusedText()).toBe('Copy');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focusedText()).toBe('Refresh document');
    fireEvent.keyDown(document.activeElement!, { key: 'End' });
    expect(focusedText()).toBe('Print');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowDown' });
    expect(focusedText()).toBe('Copy');
    fireEvent.keyDown(document.activeElement!, { key: 'ArrowUp' });
    expect(focusedText()).toBe('Print');
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
