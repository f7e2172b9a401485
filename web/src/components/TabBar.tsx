// The strip of open documents in the top bar.
import { useEffect, useRef } from 'react';
import { X } from 'lucide-react';
import { useAppStore } from '../state';

export function TabBar() {
  const tabs = useAppStore((s) => s.tabs);
  const activeTabId = useAppStore((s) => s.activeTabId);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const closeTab = useAppStore((s) => s.closeTab);
  const strip = useRef<HTMLDivElement>(null);

  // The shown tab is always in sight, also one just opened at the end of a long strip.
  useEffect(() => {
    strip.current?.querySelector('.tab-active')?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [activeTabId, tabs.length]);

  // Without tabs nothing takes the free width, so the toolbar follows the dividers.
  if (tabs.length === 0) return null;

  return (
    <div
      ref={strip}
      className="tab-scroll-hide flex h-full min-w-0 flex-1 items-end overflow-x-auto"
      onWheel={(event) => {
        if (strip.current) strip.current.scrollLeft += event.deltaY;
      }}
    >
      {tabs.map((tab) => {
        const active = tab.id === activeTabId;
        return (
          <div
            key={tab.id}
            title={tab.path}
            className={`group flex h-9 max-w-[200px] min-w-[100px] shrink-0 cursor-pointer items-center gap-1.5 border-r border-[var(--border-color)] px-3 transition-colors select-none ${
              active
                ? 'tab-active bg-[var(--bg-color)] text-[var(--text-color)]'
                : 'bg-[var(--tab-bg)] opacity-60 hover:bg-[var(--tab-hover)] hover:opacity-90'
            }`}
            onClick={() => setActiveTab(tab.id)}
            onMouseDown={(event) => {
              if (event.button !== 1) return;
              event.preventDefault();
              closeTab(tab.id);
            }}
          >
            <span className="min-w-0 flex-1 truncate text-xs">{tab.name}</span>
            <button
              type="button"
              aria-label={`Close ${tab.name}`}
              className={`shrink-0 rounded p-0.5 hover:bg-[var(--hover-bg)] ${
                // Shown when Tab reaches it, so the focus ring never sits on an invisible button.
                active
                  ? 'opacity-40 hover:opacity-100 focus-visible:opacity-100'
                  : 'opacity-0 group-hover:opacity-60 hover:opacity-100 focus-visible:opacity-100'
              }`}
              onClick={(event) => {
                event.stopPropagation();
                closeTab(tab.id);
              }}
            >
              <X size={12} />
            </button>
          </div>
        );
      })}
    </div>
  );
}
