// A visually hidden polite live region, and `announce`: saying a text in it, with a repeated
// text marked so that it is read again.
import { useEffect, useRef } from 'preact/hooks';

/** Writes the text into the region; the same text twice in a row gets a no-break space every second time. */
export function announce(region: HTMLElement, text: string): void {
  const previous = region.dataset.said ?? '';
  const repeat = previous === text && region.dataset.marked !== 'true';
  region.textContent = repeat ? `${text}\u00a0` : text;
  region.dataset.said = text;
  region.dataset.marked = repeat ? 'true' : 'false';
}

/** A polite, atomic live region that says `text` whenever `serial` changes. */
export function LiveRegion({ text, serial }: { text: string; serial: number }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (ref.current && text) announce(ref.current, text);
  }, [text, serial]);
  return <div ref={ref} class="fenn-visually-hidden" role="status" aria-live="polite" aria-atomic="true" />;
}
