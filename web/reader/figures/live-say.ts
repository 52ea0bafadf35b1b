// A figure's way of telling assistive technology what changed: through the caller's announcer when
// it has one, else through a polite live region of the figure's own.

/** The figure's own live region (none with an announcer) and the function that speaks. */
export function liveSay(
  doc: Document,
  className: string,
  announce: ((text: string) => void) | undefined,
): { readonly region: HTMLElement | undefined; readonly say: (text: string) => void } {
  if (announce) return { region: undefined, say: announce };
  const region = doc.createElement('span');
  region.className = className;
  region.setAttribute('role', 'status');
  region.setAttribute('aria-live', 'polite');
  // A no-break space makes a repeated text a change, so it is read again.
  const say = (text: string) => {
    region.textContent = region.textContent === text ? `${text}\u00a0` : text;
  };
  return { region, say };
}
