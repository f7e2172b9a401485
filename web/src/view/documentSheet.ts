// The documents' style sheet, parsed once and shared by every document's tree. Where the engine
// cannot share a constructed sheet (the tests' DOM), each tree gets a style element instead.
import documentCss from '../styles/document-sheet.css?inline';

let shared: CSSStyleSheet | null | undefined;

function sharedSheet(): CSSStyleSheet | null {
  if (shared !== undefined) return shared;
  shared = null;
  try {
    const sheet = new CSSStyleSheet();
    sheet.replaceSync(documentCss);
    shared = sheet;
  } catch {
    // no constructed sheets here: each tree takes a style element
  }
  return shared;
}

/** Gives a document's tree the documents' styles. */
export function adoptDocumentStyles(root: ShadowRoot): void {
  const sheet = 'adoptedStyleSheets' in root ? sharedSheet() : null;
  if (sheet) {
    root.adoptedStyleSheets = [sheet];
    return;
  }
  const style = root.ownerDocument.createElement('style');
  style.textContent = documentCss;
  root.prepend(style);
}
