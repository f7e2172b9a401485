import { Outline } from './Outline';

export function Sidebar() {
  return (
    <aside className="no-print flex h-full w-64 shrink-0 flex-col border-r border-[var(--border-color)] bg-[var(--sidebar-bg)]">
      <div className="min-h-0 flex-1 overflow-y-auto">
        <Outline />
      </div>
    </aside>
  );
}
