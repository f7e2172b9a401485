// The element an in-document link ("#fragment") points at. Addresses carry their fragment
// percent-encoded (a heading "Über uns" is linked as "#%C3%BCber-uns") while ids and names hold
// the text itself, so the fragment is tried as written first, then decoded; ids before the names
// of `<a name>` anchors, as the web does.

function decodedFragment(fragment: string): string | null {
  try {
    const decoded = decodeURIComponent(fragment);
    return decoded === fragment ? null : decoded;
  } catch {
    return null;
  }
}

/** The target of `fragment` (without "#") within `scope`, or null when nothing there has it. */
export function anchorTarget(scope: ParentNode, fragment: string): Element | null {
  if (fragment === '') return null;
  const candidates = [fragment, decodedFragment(fragment)].filter((c): c is string => c !== null);
  const ids = Array.from(scope.querySelectorAll('[id]'));
  for (const id of candidates) {
    const found = ids.find((e) => e.id === id);
    if (found) return found;
  }
  const named = Array.from(scope.querySelectorAll('a[name]'));
  for (const name of candidates) {
    const found = named.find((e) => e.getAttribute('name') === name);
    if (found) return found;
  }
  return null;
}
