import { act, fireEvent, render, screen } from '@testing-library/react';
import { installFakeNative, type FakeNative } from '../links/fakeNative';
import { DefaultAppPrompt } from './DefaultAppPrompt';

let fake: FakeNative;
let closes: boolean[];
let answerRegistration: { resolve: () => void; reject: (e: unknown) => void };

beforeEach(() => {
  vi.useFakeTimers();
  fake = installFakeNative();
  fake.answers.open_default_apps_settings = () =>
    new Promise<null>((resolve, reject) => {
      answerRegistration = { resolve: () => resolve(null), reject };
    });
  closes = [];
  render(<DefaultAppPrompt onClose={(remember) => closes.push(remember)} />);
});

afterEach(() => {
  fake.uninstall();
  vi.useRealTimers();
});

const mainButton = () => screen.getByRole('button', { name: /Set as default|Working\.\.\.|Done/ });
const tick = () => screen.getByRole('checkbox', { name: "Don't show again" });

async function press() {
  fireEvent.click(mainButton());
  await act(async () => {});
}

async function settle(how: 'resolve' | 'reject', error?: unknown) {
  await act(async () => {
    if (how === 'resolve') answerRegistration.resolve();
    else answerRegistration.reject(error);
  });
}

describe('DefaultAppPrompt', () => {
  it('shows its texts', () => {
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Set as default Markdown viewer?');
    expect(screen.getByText(/files directly/).textContent).toBe('Open .md files directly with Nerith by setting it as your default app.');
    expect(mainButton().textContent).toBe('Set as default');
    expect((tick() as HTMLInputElement).checked).toBe(false);
  });

  it('registers, reads "Done", and closes itself 1,200 ms later storing the flag while unticked', async () => {
    await press();
    expect(fake.calls).toEqual(['open_default_apps_settings {}']);
    expect(mainButton().textContent).toBe('Working...');
    expect((mainButton() as HTMLButtonElement).disabled).toBe(true);
    await settle('resolve');
    expect(mainButton().textContent).toBe('Done');
    expect((mainButton() as HTMLButtonElement).disabled).toBe(true);
    act(() => vi.advanceTimersByTime(1199));
    expect(closes).toEqual([]);
    act(() => vi.advanceTimersByTime(1));
    expect(closes).toEqual([true]);
  });

  it('still stores the flag when closed early after a success', async () => {
    await press();
    await settle('resolve');
    fireEvent.click(screen.getByRole('button', { name: 'Not now' }));
    expect(closes).toEqual([false]);
    act(() => vi.advanceTimersByTime(1200));
    expect(closes).toEqual([false, true]);
  });

  it('shows the command\'s error, reads "Set as default" again, and hides the error on a new try', async () => {
    await press();
    await settle('reject', 'create ProgID: access denied');
    expect(screen.getByText('create ProgID: access denied').className).toContain('text-red-600');
    expect(mainButton().textContent).toBe('Set as default');
    expect((mainButton() as HTMLButtonElement).disabled).toBe(false);
    await press();
    expect(screen.queryByText('create ProgID: access denied')).toBeNull();
    expect(mainButton().textContent).toBe('Working...');
    act(() => vi.advanceTimersByTime(5000));
    expect(closes).toEqual([]);
  });

  it.each([
    ['"Not now" unticked stores nothing', () => screen.getByRole('button', { name: 'Not now' }), false, false],
    ['"Not now" ticked stores the flag', () => screen.getByRole('button', { name: 'Not now' }), true, true],
    ['the close button ticked', () => screen.getByRole('button', { name: 'Close' }), true, true],
    ['the dimmed layer unticked', () => screen.getByRole('dialog').parentElement!, false, false],
  ])('%s', (_label, target, ticked, expected) => {
    if (ticked) fireEvent.click(tick());
    fireEvent.click(target());
    expect(closes).toEqual([expected]);
    expect(fake.calls).toEqual([]);
  });

  it('a click inside the panel does not close it', () => {
    fireEvent.click(screen.getByRole('heading', { level: 2 }));
    expect(closes).toEqual([]);
  });
});
