// The page's interface to the web-view shell. Page code imports from here only; nothing else
// touches window.webkit.
// invoke: one command call; rejections carry the native side's plain error text.
export { invoke } from './ipc';
export type { InvokeArgs } from './ipc';
// listen / unlisten / onFileDrop / emit: native events, by name and target.
export { listen, unlisten, onFileDrop, emit } from './events';
export type { ListenTarget, EventHandler, ShellEvent, Unlisten, FileDropPayload } from './events';
// loadStore / Store: the settings store (load, get, set, save).
export { loadStore, Store } from './store';
export type { StoreOptions } from './store';
// openUrl, app.getVersion, path.resolve / path.dirname, convertFileSrc (local-file URL).
export { openUrl, app, path, convertFileSrc } from './facilities';
