import { nativeBridge } from '../native/nativeBridge';

/**
 * The open dialog behind both open buttons. The chosen file is opened through `loadFile`, which
 * reads it again; a cancelled or failing dialog changes nothing and is not reported.
 */
export async function openWithDialog(loadFile: (path: string) => unknown): Promise<void> {
  let file;
  try {
    file = await nativeBridge.openFileDialog();
  } catch {
    return;
  }
  if (file) await loadFile(file.path);
}
