// Text rules for link targets, inline code spans and image sources. Pure: no calls. The Windows
// forms (drive paths, backslashes) stay in so that the same page serves both platforms.

export const MARKDOWN_NAME = /\.(md|mdx|markdown)$/i;
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;
// A drive letter, a colon and a separator; "C:x" has no separator and reads as a scheme.
const DRIVE_PATH = /^[a-zA-Z]:[\\/]/;
const FILE_LIKE_ENDING = /\.[a-z][a-z0-9]{0,9}$/i;
export const HAS_EXTENSION_LOCAL = /\.[^\\/]+$/;
export const HAS_EXTENSION_WIKI = /\.[a-z0-9]+$/i;
const DRIVE_IN_URL_PATH = /^\/[a-zA-Z]:\//;
const FILE_URL_PREFIX = 'file://';

export function isDrivePath(text: string): boolean {
  return DRIVE_PATH.test(text);
}

export function hasScheme(text: string): boolean {
  return SCHEME.test(text);
}

export function isFileUrl(text: string): boolean {
  return text.startsWith(FILE_URL_PREFIX);
}

export function isAbsolutePath(text: string): boolean {
  return isDrivePath(text) || text.startsWith('/') || text.startsWith('\\');
}

export function isExternalUrl(text: string): boolean {
  if (text.startsWith('data:') || text.startsWith('blob:')) return true;
  return hasScheme(text) && !isFileUrl(text) && !isDrivePath(text);
}

export function isFileReference(text: string): boolean {
  const t = text.trim();
  if (t === '') return false;
  if (isFileUrl(t)) return true;
  if (isExternalUrl(t)) return false;
  return isAbsolutePath(t) || t.startsWith('./') || t.startsWith('../') || t.includes('/') || t.includes('\\') || FILE_LIKE_ENDING.test(t);
}

export function isBareName(text: string): boolean {
  return !isFileUrl(text) && !isAbsolutePath(text) && !text.includes('/') && !text.includes('\\');
}

export function stripQueryAndFragment(text: string): string {
  return text.split('#', 1)[0].split('?', 1)[0];
}

// decodeURI keeps exactly the escapes of ; / ? : @ & = + $ , # and throws on a malformed escape.
export function safeDecodeUri(text: string): string {
  try {
    return decodeURI(text);
  } catch {
    return text;
  }
}

// Throws for a text that is not a URL or whose path holds a malformed escape.
export function fileUrlToPath(url: string): string {
  const path = decodeURIComponent(new URL(url).pathname);
  return DRIVE_IN_URL_PATH.test(path) ? path.slice(1) : path;
}

// Native commands and the shell reject with plain strings, so their own texts reach the user.
export function errorText(failure: unknown, fallback: string): string {
  if (typeof failure === 'string') return failure;
  if (failure instanceof Error) return failure.message;
  return fallback;
}
