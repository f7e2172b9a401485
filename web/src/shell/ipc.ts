// The one door from the page to the native side. The native shell answers each posted call by
// resolving the promise with the JSON reply or rejecting it; WebKit wraps a rejection in an Error,
// so it is unwrapped here and callers receive the plain error string the native side sent.

type MessageHandler = { postMessage(message: string): Promise<unknown> };

declare global {
  interface Window {
    webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  }
}

export type InvokeArgs = Record<string, unknown>;

function handler(): MessageHandler {
  const h = window.webkit?.messageHandlers?.nerith;
  if (!h) throw 'native bridge is not available';
  return h;
}

export async function invoke<T = unknown>(cmd: string, args: InvokeArgs = {}): Promise<T> {
  let h: MessageHandler;
  try {
    h = handler();
  } catch (e) {
    return Promise.reject(e);
  }
  try {
    return (await h.postMessage(JSON.stringify({ cmd, args }))) as T;
  } catch (e) {
    throw e instanceof Error ? e.message : e;
  }
}
