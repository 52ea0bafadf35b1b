// Bringing a drawn figure up to a newer drawing of itself by changing only what differs, so a
// dragged marker repaints the marker, not the whole figure, and the element holding the focus
// stays the same element (focusing again would make the engine lay the page out at once).

/** Makes `into` draw what `from` draws; `from` is a throwaway whose nodes may be moved. */
export function patchElement(into: Element, from: Element): void {
  syncAttributes(into, from);
  const had = into.childNodes;
  const want = Array.from(from.childNodes);
  if (had.length !== want.length) {
    into.replaceChildren(...want);
    return;
  }
  for (let i = 0; i < want.length; i++) {
    const a = had[i];
    const b = want[i];
    if (a.isEqualNode(b)) continue;
    if (a.nodeType === b.nodeType && a.nodeType === 3) a.nodeValue = b.nodeValue;
    else if (
      a instanceof Element &&
      b instanceof Element &&
      a.namespaceURI === b.namespaceURI &&
      a.localName === b.localName
    )
      patchElement(a, b);
    else a.replaceWith(b);
  }
}

function syncAttributes(into: Element, from: Element): void {
  for (const name of into.getAttributeNames()) if (!from.hasAttribute(name)) into.removeAttribute(name);
  for (const attr of Array.from(from.attributes))
    if (into.getAttributeNS(attr.namespaceURI, attr.localName) !== attr.value)
      into.setAttributeNS(attr.namespaceURI, attr.name, attr.value);
}
