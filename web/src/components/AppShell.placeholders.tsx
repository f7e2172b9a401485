// Stand-ins for the pieces the shell places, kept until the real components land.
import type { LoadFile } from '../app/loadFile';

interface LoadFileProps {
  loadFile: LoadFile;
}

export function TabBar() {
  return <div data-placeholder="TabBar" className="flex-1" />;
}

export function Toolbar(_: LoadFileProps) {
  return <div data-placeholder="Toolbar" />;
}

export function Sidebar() {
  return <aside data-placeholder="Sidebar" className="no-print h-full w-64 shrink-0" />;
}

export function SearchBar() {
  return <div data-placeholder="SearchBar" />;
}

export function DocumentView(_: LoadFileProps) {
  return <div data-placeholder="DocumentView" />;
}

export function WelcomeScreen(_: LoadFileProps) {
  return <div data-placeholder="WelcomeScreen" />;
}

export function DefaultAppPrompt(_: { onClose(stayHidden: boolean): void }) {
  return <div data-placeholder="DefaultAppPrompt" />;
}

/** The document renderer's effect; a no-op until the rendering pipeline lands. */
export function documentRenderer(): void {}
