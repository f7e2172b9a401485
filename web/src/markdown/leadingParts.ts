// The first part of a long document that is being processed for the first time, kept per tab
// until the whole document is in the tab: the view and the outline show it meanwhile, so that the
// reader sees the start of the document in a fraction of the time the whole takes. It is kept apart
// from the app's store: the tabs hold only what the whole document gave.
import { create } from 'zustand';
import type { HeadingEntry } from '../state/appStore';

export interface LeadingPart {
  /** The path of the tab it was made for: the view keeps its documents by path. */
  path: string;
  html: string;
  headings: HeadingEntry[];
  /** The share of the document's text that the part is, from 0 to 1. */
  share: number;
}

interface LeadingParts {
  byTab: Readonly<Record<string, LeadingPart>>;
}

export const useLeadingParts = create<LeadingParts>(() => ({ byTab: {} }));

export function setLeadingPart(tabId: string, part: LeadingPart): void {
  useLeadingParts.setState((s) => ({ byTab: { ...s.byTab, [tabId]: part } }));
}

export function dropLeadingPart(tabId: string): void {
  if (!(tabId in useLeadingParts.getState().byTab)) return;
  useLeadingParts.setState((s) => {
    const { [tabId]: _dropped, ...rest } = s.byTab;
    return { byTab: rest };
  });
}

/** The leading part of the tab, while its whole document is still to come. */
export function useLeadingPart(tabId: string | null): LeadingPart | null {
  return useLeadingParts((s) => (tabId === null ? null : (s.byTab[tabId] ?? null)));
}
