// Mermaid draws each diagram in an element of its own at the end of the body, with the diagram's
// style sheet, measures it and takes it away again. In the page's document every style sheet that
// comes or goes restyles the whole document, which for a long document holds the window for a
// second or more each time. Mermaid therefore lives in a frame of its own, kept out of sight for the
// page's life: its document holds the page's own style sheets, font faces, root and body attributes
// and width, so that what is measured there is what would have been measured in the page's body.
import type { Mermaid } from 'mermaid';
import { addFontFaces } from '../styles/fontFaces';
import frameScript from './mermaidFrame.ts?worker&url';

const FRAME_CLASS = 'mermaid-measuring-frame';

interface FrameWindow extends Window {
  nerithMermaid?: Mermaid;
}

let frame: HTMLIFrameElement | null = null;

function copyAttributes(from: Element, to: Element): void {
  for (const name of to.getAttributeNames()) if (!from.hasAttribute(name)) to.removeAttribute(name);
  for (const name of from.getAttributeNames()) to.setAttribute(name, from.getAttribute(name)!);
}

const pageSheets = () => Array.from(document.head.querySelectorAll('link[rel="stylesheet"], style'));

/** Whether each of the frame's sheets is a copy of the page's sheet at the same place. */
function sheetsMatch(copies: Element[]): boolean {
  const originals = pageSheets();
  return originals.length === copies.length && originals.every((sheet, i) => sheet.isEqualNode(copies[i]!));
}

async function copySheets(target: Document): Promise<void> {
  const copies = Array.from(target.head.querySelectorAll('link[rel="stylesheet"], style'));
  if (sheetsMatch(copies)) return;
  for (const copy of copies) copy.remove();
  const loads: Promise<unknown>[] = [];
  for (const sheet of pageSheets()) {
    const copy = target.importNode(sheet, true);
    if (copy instanceof HTMLLinkElement) loads.push(new Promise((settle) => (copy.onload = copy.onerror = settle)));
    target.head.append(copy);
  }
  await Promise.all(loads);
}

/** Brings the frame's document to the page's present look: sheets, theme and size attributes, width. */
async function matchPage(host: HTMLIFrameElement): Promise<void> {
  const target = host.contentDocument!;
  copyAttributes(document.documentElement, target.documentElement);
  copyAttributes(document.body, target.body);
  host.style.width = `${document.body.clientWidth}px`;
  host.style.height = `${window.innerHeight}px`;
  await copySheets(target);
}

function createFrame(): HTMLIFrameElement {
  const host = document.createElement('iframe');
  host.className = FRAME_CLASS;
  host.setAttribute('aria-hidden', 'true');
  host.tabIndex = -1;
  host.style.cssText = 'position:fixed;left:-100000px;top:0;border:0;visibility:hidden;pointer-events:none';
  document.body.append(host);
  const target = host.contentDocument!;
  target.open();
  target.write('<!doctype html><html><head><meta charset="utf-8"></head><body></body></html>');
  target.close();
  addFontFaces(target);
  return host;
}

/** Mermaid, loaded in a new measuring frame; `matchMeasuringFrame` readies it for drawing. */
export async function loadMermaidInFrame(): Promise<Mermaid> {
  frame ??= createFrame();
  const view = frame.contentWindow as FrameWindow;
  const url = JSON.stringify(new URL(frameScript, document.baseURI).href);
  // The frame's own eval, so that the module and the document it draws in are the frame's.
  await (view as unknown as { eval(source: string): Promise<unknown> }).eval(`import(${url})`);
  return view.nerithMermaid!;
}

/** Readies the frame for the next drawing: the page may have changed theme, size or sheets since. */
export async function matchMeasuringFrame(): Promise<void> {
  if (frame) await matchPage(frame);
}

/** The frame's document, where Mermaid leaves what it drew when it failed. */
export function measuringDocument(): Document | null {
  return frame?.contentDocument ?? null;
}
