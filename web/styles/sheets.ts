// Style sheets a module adds to the document the first time it is drawn: one style element
// per sheet, found again by its id so that it is never added twice.

/** Adds the sheet to the document's head unless an element with its id is there already. */
export function addStyleSheet(doc: Document, id: string, css: string): HTMLStyleElement {
  const found = doc.getElementById(id);
  if (found instanceof doc.defaultView!.HTMLStyleElement) return found;
  const style = doc.createElement('style');
  style.id = id;
  style.textContent = css;
  doc.head.appendChild(style);
  return style;
}
