import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { PRODUCT_PAGE_URL, SOURCE_LINK_TEXT, SOURCE_URL } from '../config/buildSettings';
import { installFakeNative, type FakeNative } from '../links/fakeNative';
import { appStoreDefaults, useAppStore } from '../state';
import { AboutDialog } from './AboutDialog';

let fake: FakeNative;
let answerVersion: (v: string) => void;

beforeEach(() => {
  useAppStore.setState(appStoreDefaults());
  fake = installFakeNative();
  fake.answers['app|version'] = () => new Promise<string>((resolve) => (answerVersion = resolve));
});
afterEach(() => fake.uninstall());

const versionLink = () => screen.getByTitle('Check for updates on GitHub');

async function showAbout() {
  const onClose = vi.fn();
  render(<AboutDialog onClose={onClose} />);
  await act(async () => {});
  return onClose;
}

function rows() {
  const caption = screen.getByText('Document Stats');
  return Array.from(caption.parentElement!.children)
    .slice(1)
    .map((row) => Array.from(row.children, (c) => c.textContent).join(' = '));
}

describe('AboutDialog', () => {
  it('reads "Version" alone until the version answers, then names it', async () => {
    await showAbout();
    expect(versionLink().textContent).toBe('Version \u00b7 check for updates');
    await act(async () => answerVersion('0.5.9'));
    expect(versionLink().textContent).toBe('Version 0.5.9 \u00b7 check for updates');
  });

  it('keeps "Version" alone when the version request fails', async () => {
    fake.answers['app|version'] = () => Promise.reject('no version');
    await showAbout();
    expect(versionLink().textContent).toBe('Version \u00b7 check for updates');
  });

  it('shows name, logo by theme and credits, and no statistics without a document', async () => {
    useAppStore.setState({ theme: 'light' });
    await showAbout();
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Nerith Lite');
    expect(screen.getByAltText('Nerith').getAttribute('src')).toBe('/nerith-dark.png');
    expect(screen.getByText('The lightest place to read Markdown.')).toBeTruthy();
    expect(screen.getByText(SOURCE_LINK_TEXT)).toBeTruthy();
    expect(screen.queryByText('Document Stats')).toBeNull();
  });

  it('shows no statistics for a document whose text is empty', async () => {
    useAppStore.getState().addTab('/d/empty.md', '');
    await showAbout();
    expect(screen.queryByText('Document Stats')).toBeNull();
  });

  it('shows the statistics of the open document with digit grouping, and follows a reload', async () => {
    useAppStore.setState({ theme: 'dark' });
    useAppStore.getState().addTab('/d/a.md', `${'word '.repeat(1200)}\n字`);
    await showAbout();
    expect(screen.getByAltText('Nerith').getAttribute('src')).toBe('/nerith-light.png');
    const n = (v: number) => v.toLocaleString();
    expect(rows()).toEqual([
      `Words = ${n(1201)}`,
      'Chinese = 1 chars',
      `English = ${n(1200)} words`,
      `Characters = ${n(4801)}`,
      'Lines = 2',
      `Tokens (est.) = ~${n(1602)}`,
    ]);
    act(() => useAppStore.getState().updateActiveTab({ rawMarkdown: '   ' }));
    expect(rows()).toEqual(['Words = 0', 'Characters = 0', 'Lines = 1', 'Tokens (est.) = ~0']);
  });

  it('hands the product page and the source to the URL opener, not to the web view', async () => {
    await showAbout();
    const clickVersion = new MouseEvent('click', { bubbles: true, cancelable: true });
    await act(async () => {
      versionLink().dispatchEvent(clickVersion);
    });
    await act(async () => {
      fireEvent.click(screen.getByText(SOURCE_LINK_TEXT));
    });
    expect(clickVersion.defaultPrevented).toBe(true);
    // The version is asked once per showing.
    expect(fake.calls).toEqual(['app|version {}', `open_url ${PRODUCT_PAGE_URL}`, `open_url ${SOURCE_URL}`]);
  });

  it('ignores a refused address', async () => {
    fake.answers['opener|open_url'] = ({ url }) => Promise.reject(`Not allowed to open url ${String(url)}`);
    await showAbout();
    await act(async () => {
      fireEvent.click(versionLink());
    });
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('closes from the close button and the dimmed layer only', async () => {
    const onClose = await showAbout();
    fireEvent.click(within(screen.getByRole('dialog')).getByText('The lightest place to read Markdown.'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    fireEvent.click(screen.getByRole('dialog').parentElement!);
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
