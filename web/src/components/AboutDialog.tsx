// Names the product and its version, shows statistics of the open document and the credits.
import { useEffect, useMemo, useState, type MouseEvent, type ReactNode } from 'react';
import { AUTHOR_NAME, COPYRIGHT_TEXT, PRODUCT_NAME, PRODUCT_PAGE_URL, SOURCE_LINK_TEXT, SOURCE_URL } from '../config/buildSettings';
import { app, openUrl } from '../shell';
import { isDarkTheme, useAppStore } from '../state';
import { documentStats, type DocumentStats } from '../stats';
import { ModalOverlay } from './ModalOverlay';

export interface AboutDialogProps {
  onClose: () => void;
}

// A refused or failing address is not reported.
function opensUrl(url: string) {
  return (e: MouseEvent) => {
    e.preventDefault();
    openUrl(url).catch(() => {});
  };
}

function Row({ label, children, sub = false }: { label: string; children: ReactNode; sub?: boolean }) {
  return (
    <div className={`flex justify-between ${sub ? 'pl-3 text-xs' : ''}`}>
      <span className="text-gray-500">{label}</span>
      <span>{children}</span>
    </div>
  );
}

function StatsBlock({ stats }: { stats: DocumentStats }) {
  const n = (value: number) => value.toLocaleString();
  return (
    <div className="mt-2 flex w-full flex-col gap-1.5 border-t border-[var(--border-color)] pt-4 text-sm">
      <div className="mb-2 text-xs font-medium text-gray-500">Document Stats</div>
      <Row label="Words">{n(stats.words)}</Row>
      {stats.chineseChars > 0 && (
        <Row label="Chinese" sub>
          {n(stats.chineseChars)} chars
        </Row>
      )}
      {stats.englishWords > 0 && (
        <Row label="English" sub>
          {n(stats.englishWords)} words
        </Row>
      )}
      <Row label="Characters">{n(stats.chars)}</Row>
      <Row label="Lines">{n(stats.lines)}</Row>
      <Row label="Tokens (est.)">~{n(stats.tokenEstimate)}</Row>
    </div>
  );
}

export function AboutDialog({ onClose }: AboutDialogProps) {
  const rawMarkdown = useAppStore((s) => s.rawMarkdown);
  const currentFile = useAppStore((s) => s.currentFile);
  const theme = useAppStore((s) => s.theme);
  const [version, setVersion] = useState('');
  const stats = useMemo(() => documentStats(rawMarkdown), [rawMarkdown]);

  useEffect(() => {
    app.getVersion().then(setVersion, () => {});
  }, []);

  return (
    <ModalOverlay onClose={onClose} widthClass="w-[400px]">
      <img src={isDarkTheme(theme) ? '/nerith-light.png' : '/nerith-dark.png'} alt="Nerith" draggable={false} className="mb-3 h-14 w-14" />
      <h2 className="mb-1 text-lg font-semibold tracking-tight">{PRODUCT_NAME}</h2>
      <a
        href={PRODUCT_PAGE_URL}
        title="Check for updates on GitHub"
        className="mb-4 cursor-pointer text-xs text-gray-500 hover:text-[var(--link-color)]"
        onClick={opensUrl(PRODUCT_PAGE_URL)}
      >
        {version ? `Version ${version}` : 'Version'} · check for updates
      </a>
      <p className="mb-4 text-sm leading-relaxed text-[var(--text-color)]">The lightest place to read Markdown.</p>
      {stats && currentFile && <StatsBlock stats={stats} />}
      <div className="mt-3 flex w-full flex-col gap-1.5 border-t border-[var(--border-color)] pt-4 text-sm">
        <Row label="Author">{AUTHOR_NAME}</Row>
        <Row label="Source">
          <a href={SOURCE_URL} className="cursor-pointer text-blue-500 hover:underline" onClick={opensUrl(SOURCE_URL)}>
            {SOURCE_LINK_TEXT}
          </a>
        </Row>
      </div>
      <div className="mt-6 text-[10px] text-gray-400">{COPYRIGHT_TEXT}</div>
    </ModalOverlay>
  );
}
