import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './components/AppShell';
import { startMarkdownWorker } from './markdown';
import { addFontFaces } from './styles/fontFaces';
import './styles/index.css';

// The worker loads the Markdown libraries while React and the settings are still starting.
startMarkdownWorker();
addFontFaces();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <AppShell />
  </StrictMode>,
);
