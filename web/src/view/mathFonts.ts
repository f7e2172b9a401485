// Formulas set in math fonts that load only once something uses them. Inserted before they have
// loaded, a long document with formulas is laid out in fallback fonts, painted, and laid out again
// as each font arrives. So the view holds new HTML back until the faces it uses have loaded.
import { useLayoutEffect, useMemo, useState } from 'react';

// Longest wait for the fonts: a formula never holds the first paint back by more; a face that
// does not come in time is drawn once it does.
export const MATH_FONT_WAIT_MS = 100;

interface FaceUse {
  className: string;
  font: string;
}

let faceUses: FaceUse[] | null = null;

// The style sheet's own rules say which class sets which face, so nothing here repeats them.
function collectFaceUses(rules: CSSRuleList, found: FaceUse[]): void {
  for (const rule of rules) {
    if ('cssRules' in rule && !(rule instanceof CSSStyleRule)) {
      collectFaceUses((rule as CSSGroupingRule).cssRules, found);
      continue;
    }
    if (!(rule instanceof CSSStyleRule) || !rule.selectorText.includes('.katex')) continue;
    const family = rule.style.fontFamily;
    if (!family.startsWith('KaTeX_')) continue;
    const font = `${rule.style.fontStyle || 'normal'} ${rule.style.fontWeight || '400'} 1em ${family}`;
    for (const [, className] of rule.selectorText.matchAll(/\.([\w-]+)/g)) {
      if (className !== 'katex') found.push({ className, font });
    }
  }
}

function mathFaceUses(): FaceUse[] {
  if (faceUses) return faceUses;
  const found: FaceUse[] = [];
  for (const sheet of document.styleSheets) {
    try {
      collectFaceUses(sheet.cssRules, found);
    } catch {
      // a sheet whose rules cannot be read sets no math face
    }
  }
  faceUses = found;
  return found;
}

const MAIN_FACE = 'normal 400 1em KaTeX_Main';

// Whole class names only: a face's class name that stands in the text ("mult" in "multiple") would
// otherwise hold the document back for a face nothing in it is set in.
function classNames(html: string): Set<string> {
  const found = new Set<string>();
  for (const [, names] of html.matchAll(/\bclass="([^"]*)"/g)) for (const name of names.split(/\s+/)) found.add(name);
  return found;
}

/** The main face and those of the classes `uses` names, each not loaded yet. */
function missingFaces(uses: (className: string) => boolean): string[] {
  const fonts = new Set([MAIN_FACE]);
  for (const { className, font } of mathFaceUses()) if (uses(className)) fonts.add(font);
  return [...fonts].filter((font) => !document.fonts.check(font));
}

/** Settles once the math faces `html` uses have loaded (or the wait ran out); null when none is missing. */
export function mathFontsPending(html: string): Promise<void> | null {
  if (typeof document.fonts?.load !== 'function' || !html.includes('class="katex')) return null;
  const classes = classNames(html);
  const missing = missingFaces((className) => classes.has(className));
  if (missing.length === 0) return null;
  const loads = Promise.all(missing.map((font) => document.fonts.load(font).catch(() => [])));
  const timeout = new Promise((resolve) => setTimeout(resolve, MATH_FONT_WAIT_MS));
  return Promise.race([loads, timeout]).then(() => undefined);
}

// The faces nearly every formula is set in: the main face, and the one of letters standing for
// variables.
const EVERY_FORMULA_CLASSES = new Set(['mathnormal']);

/**
 * Starts loading the faces nearly every formula uses while `markdown` is still being processed, so
 * that its HTML, when it has formulas, does not wait for them after the processing. Formulas in the
 * text stand between dollar signs; math code blocks in a text without one, and the faces of the
 * other classes, are left to `mathFontsPending`.
 */
export function preloadMathFonts(markdown: string): void {
  if (typeof document.fonts?.load !== 'function' || !markdown.includes('$')) return;
  for (const font of missingFaces((className) => EVERY_FORMULA_CLASSES.has(className))) void document.fonts.load(font).catch(() => []);
}

export interface ShownDocument {
  html: string;
  file: string | null;
  tabId: string | null;
}

/**
 * The document to show: the given one once its math fonts are in, until then the one shown before.
 * One `laidOut` says the view holds laid out already goes in at once: nothing of it is laid out
 * again, and finding the faces of a long document's HTML costs more than showing it.
 */
export function useDocumentAfterMathFonts(
  html: string,
  file: string | null,
  tabId: string | null,
  laidOut: (document: ShownDocument) => boolean = () => false,
): ShownDocument {
  const wanted = useMemo(() => ({ html, file, tabId }), [html, file, tabId]);
  const [shown, setShown] = useState<ShownDocument>(() => (mathFontsPending(html) ? { html: '', file, tabId } : wanted));
  useLayoutEffect(() => {
    const pending = laidOut(wanted) ? null : mathFontsPending(wanted.html);
    if (pending === null) {
      // In the layout effect, so that a document without fonts to wait for goes in before the paint.
      // eslint-disable-next-line react-hooks/set-state-in-effect
      setShown(wanted);
      return;
    }
    let live = true;
    void pending.then(() => {
      if (live) setShown(wanted);
    });
    return () => {
      live = false;
    };
    // Asked when the document changes, not whenever the caller passes a new function.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [wanted]);
  return shown;
}
