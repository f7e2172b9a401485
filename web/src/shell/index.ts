// The page's interface to the web-view shell. Page code imports from here only; nothing else
// touches window.webkit.
export { invoke } from './ipc';
export type { InvokeArgs } from './ipc';
