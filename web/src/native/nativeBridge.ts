// One asynchronous method per native command. It adds nothing: no retries, time-outs or
// conversions; a rejection carries the command's error text.
import { invoke } from '../shell';

export interface OpenedFile {
  path: string;
  content: string;
}

export interface SavedFile {
  path: string;
}

/** Which file a path names (links followed) and the size and time of its last write. */
export interface FileStamp {
  realPath: string;
  size: number;
  /** Compared for equality only. */
  modified: string;
}

export const nativeBridge = {
  openFileDialog: () => invoke<OpenedFile | null>('open_file_dialog', {}),
  readFile: (path: string) => invoke<string>('read_file', { path }),
  writeFile: (path: string, content: string) => invoke<null>('write_file', { path, content }),
  fileExists: (path: string) => invoke<boolean>('file_exists', { path }),
  pathExists: (path: string) => invoke<boolean>('path_exists', { path }),
  fileStamp: (path: string) => invoke<FileStamp>('file_stamp', { path }),
  openLocalPath: (path: string) => invoke<null>('open_local_path', { path }),
  findPathByName: (roots: string[], name: string) => invoke<string | null>('find_path_by_name', { roots, name }),
  saveMarkdownDialog: (suggestedName: string, content: string) =>
    invoke<SavedFile | null>('save_markdown_dialog', { suggestedName, content }),
  translateSelection: (text: string, context: string, envVarName: string, endpoint: string, model: string, prompt: string) =>
    invoke<never>('translate_selection', { text, context, envVarName, endpoint, model, prompt }),
  watchFile: (path: string) => invoke<null>('watch_file', { path }),
  unwatchFile: () => invoke<null>('unwatch_file', {}),
  openDefaultAppsSettings: () => invoke<null>('open_default_apps_settings', {}),
  getInitialFile: () => invoke<string | null>('get_initial_file', {}),
};

export type NativeBridge = typeof nativeBridge;
