import { StrictMode } from 'react';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { AppShell } from './components/AppShell';
import { startMarkdownWorker } from './markdown';
import './styles/index.css';

// The worker loads the Markdown libraries while React and the settings are still starting.
startMarkdownWorker();

// Rendered at once rather than in a later task: the effects of a synchronous first render run as
// it ends, so the settings load, and after it the launch file's read and processing, start while
// the window's first frame is being laid out and painted instead of after it.
const root = createRoot(document.getElementById('root')!);
flushSync(() =>
  root.render(
    <StrictMode>
      <AppShell />
    </StrictMode>,
  ),
);
