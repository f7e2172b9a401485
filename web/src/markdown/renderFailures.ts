// The render that failed, kept per tab for the text it was asked for, until the tab's text
// renders or changes: the view shows the failure in the tab in place of the document. Kept apart
// from the app's store, as the tabs hold only what a render gave.
import { create } from 'zustand';

export interface RenderFailure {
  /** The text that failed to render: shown as it is below the message. */
  text: string;
  /** What failed, as the console says it. */
  message: string;
}

interface RenderFailures {
  byTab: Readonly<Record<string, RenderFailure>>;
}

export const useRenderFailures = create<RenderFailures>(() => ({ byTab: {} }));

/** The words the console and the tab give a failed render. */
export function failureMessage(error: unknown): string {
  const cause = error instanceof Error ? error.message : String(error);
  return `Failed to process markdown: ${cause}`;
}

export function setRenderFailure(tabId: string, failure: RenderFailure): void {
  useRenderFailures.setState((s) => ({ byTab: { ...s.byTab, [tabId]: failure } }));
}

export function dropRenderFailure(tabId: string): void {
  if (!(tabId in useRenderFailures.getState().byTab)) return;
  useRenderFailures.setState((s) => {
    const { [tabId]: _dropped, ...rest } = s.byTab;
    return { byTab: rest };
  });
}

/** The failure of the tab's latest render, while its text is still the one that failed. */
export function useRenderFailure(tabId: string | null): RenderFailure | null {
  return useRenderFailures((s) => (tabId === null ? null : (s.byTab[tabId] ?? null)));
}
