// The math fonts' faces are added to the document's font set rather than declared in the page's
// style sheet (vite.config.ts takes their @font-face rules out of it). While any of the document's
// sheets holds @font-face rules, WebKit rebuilds its font faces whenever a style sheet comes into
// the document (a drawn diagram's), and every element of the document is then restyled and laid
// out again: a second or more for a long document. Faces in the font set stay through that, and
// load and match as the rules' faces did.
import katexCss from 'katex/dist/katex.min.css?inline';

interface FaceSource {
  family: string;
  source: string;
  descriptors: FontFaceDescriptors;
}

let sources: FaceSource[] | null = null;

function faceSources(): FaceSource[] {
  if (sources) return sources;
  // A sheet that belongs to no document: it only parses the rules, so that each face gets exactly
  // the source list and descriptors its rule gives.
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(katexCss);
  sources = [];
  for (const rule of sheet.cssRules) {
    if (!(rule instanceof CSSFontFaceRule)) continue;
    const value = (name: string) => rule.style.getPropertyValue(name);
    sources.push({
      family: value('font-family'),
      source: value('src'),
      descriptors: {
        style: value('font-style') || 'normal',
        weight: value('font-weight') || 'normal',
        display: (value('font-display') || 'auto') as FontDisplay,
      },
    });
  }
  return sources;
}

/** Adds the math fonts' faces to `target`'s font set (the page's, or a frame's that measures as the page does). */
export function addFontFaces(target: Document = document): void {
  const view = target.defaultView as (Window & typeof globalThis) | null;
  if (!view?.FontFace || !target.fonts) return;
  for (const { family, source, descriptors } of faceSources()) target.fonts.add(new view.FontFace(family, source, descriptors));
}
