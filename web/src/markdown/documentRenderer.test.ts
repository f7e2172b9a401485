import { act, renderHook } from '@testing-library/react';
import { appStoreDefaults, useAppStore } from '../state/appStore';
import type { RenderedMarkdown } from './markdownProcessor';
import { documentRenderer } from './documentRenderer';

// Every run is held until the test answers it, so the order of results can be chosen.
const runs: { text: string; resolve: (r: RenderedMarkdown) => void; reject: (e: unknown) => void }[] = [];
vi.mock('./markdownProcessor', () => ({
  renderMarkdown: (text: string) =>
    new Promise<RenderedMarkdown>((resolve, reject) => runs.push({ text, resolve, reject })),
}));

const store = () => useAppStore.getState();
const heading = (id: string) => ({ level: 1, text: id, id });

async function answer(run: number, html: string) {
  await act(async () => runs[run].resolve({ html, headings: [heading(html)] }));
}

beforeEach(() => {
  runs.length = 0;
  useAppStore.setState(appStoreDefaults());
  renderHook(() => documentRenderer());
});

describe('documentRenderer', () => {
  it('writes the result of a run into the active tab and the mirror', async () => {
    act(() => void store().addTab('/a.md', '# A'));
    expect(runs.map((r) => r.text)).toEqual(['# A']);
    await answer(0, 'A');
    expect(store()).toMatchObject({ renderedHTML: 'A', headings: [heading('A')] });
    expect(store().tabs[0]).toMatchObject({ renderedHTML: 'A', headings: [heading('A')] });
  });

  it('drops a result overtaken by a later run', async () => {
    act(() => void store().addTab('/a.md', 'one'));
    act(() => store().updateActiveTab({ rawMarkdown: 'two' }));
    await answer(1, 'two');
    await answer(0, 'one');
    expect(store().renderedHTML).toBe('two');
    expect(store().headings).toEqual([heading('two')]);
  });

  it('renders again on switching between tabs with equal text, and not on setting the same text', async () => {
    let a = '';
    act(() => void (a = store().addTab('/a.md', 'same')));
    act(() => void store().addTab('/b.md', 'same'));
    act(() => store().setActiveTab(a));
    expect(runs).toHaveLength(3);
    act(() => store().updateActiveTab({ rawMarkdown: 'same' }));
    expect(runs).toHaveLength(3);
    await answer(2, 'for A');
    await answer(1, 'stale for B');
    expect(store().tabs.map((t) => t.renderedHTML)).toEqual(['for A', '']);
  });

  it('clears an empty tab at once, superseding a run still in flight', async () => {
    act(() => void store().addTab('/a.md', 'text'));
    act(() => store().updateActiveTab({ rawMarkdown: '' }));
    expect(runs).toHaveLength(1);
    expect(store()).toMatchObject({ renderedHTML: '', headings: [] });
    await answer(0, 'late');
    expect(store().renderedHTML).toBe('');
  });

  it('reports a failed run and keeps the previous rendering', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    act(() => void store().addTab('/a.md', 'good'));
    await answer(0, 'good');
    act(() => store().updateActiveTab({ rawMarkdown: 'bad' }));
    await act(async () => runs[1].reject(new Error('boom')));
    expect(errors).toHaveBeenCalledWith('Failed to process markdown', new Error('boom'));
    expect(store()).toMatchObject({ renderedHTML: 'good', headings: [heading('good')] });
    errors.mockRestore();
  });
});
