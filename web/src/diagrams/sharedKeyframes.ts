// A @keyframes rule that comes into the page's document or leaves it restyles every element of the
// document, whatever the rule's name and even where nothing uses it: for a long document that holds
// the window for a second or more. Mermaid writes the same animation rules into the sheet of every
// drawing; the page's own sheet declares them once, so a drawing's copies of them can stay out.

/** The page's own @keyframes rules (those of the sheets in its head), as the style engine writes them. */
export function pageKeyframes(doc: Document = document): Map<string, string> {
  const declared = new Map<string, string>();
  for (const sheet of Array.from(doc.styleSheets)) {
    if (!(sheet.ownerNode instanceof Element) || !doc.head.contains(sheet.ownerNode)) continue;
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      continue;
    }
    for (const rule of Array.from(rules)) if (rule instanceof CSSKeyframesRule) declared.set(rule.name, rule.cssText);
  }
  return declared;
}

/** Where the quoted string or comment that starts at `at` ends; `at` itself when none starts there. */
function skipStringOrComment(css: string, at: number): number {
  const c = css[at];
  if (c === '"' || c === "'") {
    let i = at + 1;
    while (i < css.length && css[i] !== c) i += css[i] === '\\' ? 2 : 1;
    return i + 1;
  }
  if (c === '/' && css[at + 1] === '*') {
    const end = css.indexOf('*/', at + 2);
    return end < 0 ? css.length : end + 2;
  }
  return at;
}

/** The top-level @keyframes blocks of a sheet's text, as [start, end) ranges. */
function topLevelKeyframes(css: string): Array<[number, number]> {
  const found: Array<[number, number]> = [];
  let depth = 0;
  let blockStart = -1;
  for (let i = 0; i < css.length;) {
    const skipped = skipStringOrComment(css, i);
    if (skipped !== i) {
      i = skipped;
      continue;
    }
    const c = css[i];
    if (c === '{') depth += 1;
    else if (c === '}') {
      depth = Math.max(0, depth - 1);
      if (depth === 0 && blockStart >= 0) {
        found.push([blockStart, i + 1]);
        blockStart = -1;
      }
    } else if (c === '@' && depth === 0 && css.startsWith('@keyframes', i)) {
      blockStart = i;
    }
    i += 1;
  }
  return found;
}

/** The one @keyframes rule a piece of style text holds, as the style engine writes it. */
function parsedKeyframes(block: string): CSSKeyframesRule | null {
  const sheet = new CSSStyleSheet();
  try {
    sheet.replaceSync(block);
  } catch {
    return null;
  }
  const [rule] = Array.from(sheet.cssRules);
  return sheet.cssRules.length === 1 && rule instanceof CSSKeyframesRule ? rule : null;
}

/**
 * A sheet's text less those of its top-level @keyframes rules that `declared` (the page's own,
 * `pageKeyframes`) holds with the same name and frames: what the sheet draws stays the same. Any
 * other rule, a keyframes rule that differs from the page's included, is left as written.
 */
export function withoutDeclaredKeyframes(css: string, declared: ReadonlyMap<string, string>): string {
  if (declared.size === 0 || !css.includes('@keyframes')) return css;
  let kept = '';
  let from = 0;
  for (const [start, end] of topLevelKeyframes(css)) {
    const rule = parsedKeyframes(css.slice(start, end));
    if (!rule || declared.get(rule.name) !== rule.cssText) continue;
    kept += css.slice(from, start);
    from = end;
  }
  return from === 0 ? css : kept + css.slice(from);
}

/** Takes out of a drawing's style elements, before it joins the page, the keyframes the page declares. */
export function dropDeclaredKeyframes(drawing: Element, declared: ReadonlyMap<string, string>): void {
  for (const style of Array.from(drawing.querySelectorAll('style'))) {
    const css = style.textContent ?? '';
    const kept = withoutDeclaredKeyframes(css, declared);
    if (kept !== css) style.textContent = kept;
  }
}
