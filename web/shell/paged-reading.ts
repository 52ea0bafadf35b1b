// Paged reading in the reader screen: the page the page-turn shows, the address following it
// quietly, and finding and revealing a place in the main area whether it is paged or not.
import { useState } from 'preact/hooks';
import {
  bringIntoView,
  focusPageStart,
  type PageInfo,
  type PageReason,
  pagedEngineOf,
  resolveIn,
} from '../reader/paging/page-engine';
import { chapterRoute } from '../reader/routes';

/** The page shown in a chapter and the callback the page-turn reports to. */
export function usePagePosition(
  slug: string | undefined,
  replace: (fragment: string) => void,
): [PageInfo | undefined, (info: PageInfo, reason: PageReason) => void] {
  const [shown, setShown] = useState<{ slug: string; info: PageInfo } | undefined>(undefined);
  const onPage = (info: PageInfo, reason: PageReason) => {
    if (slug === undefined) return;
    setShown({ slug, info });
    // A turned page (or paging switched on) becomes the address, without moving anything.
    if (reason === 'turn' || reason === 'start') replace(chapterRoute(slug, info.anchor));
  };
  return [shown && shown.slug === slug ? shown.info : undefined, onPage];
}

/** The element a section id names in the main area: by id, or a page anchor through the page-turn. */
export function findPlace(main: Element | null, id: string): HTMLElement | null {
  if (!main) return null;
  const paged = main.querySelector('[data-fenn-pages]');
  return (paged ? resolveIn(paged, id) : null) ?? main.querySelector<HTMLElement>(`[id="${CSS.escape(id)}"]`);
}

/** Shows a place: its page when paged (at the top of the window), else scrolled to the top. */
export function revealPlace(element: Element): void {
  bringIntoView(element, 'start');
}

/** Whether an element is on screen: on the shown page when paged, else laid out at all. */
function isShown(element: Element): boolean {
  const engine = pagedEngineOf(element);
  if (!engine) return element.getClientRects().length > 0;
  const { first, last } = engine.info();
  const index = engine.indexOf(element);
  return index >= first && index <= last;
}

/** The skip link's target: the main area's heading when visible, else the page's start, else the heading. */
export function skipToText(main: Element | null): void {
  const h1 = main?.querySelector<HTMLElement>('h1');
  const focusHeading = () => {
    if (!h1) return;
    if (!h1.hasAttribute('tabindex')) h1.setAttribute('tabindex', '-1');
    h1.focus();
  };
  if (h1 && isShown(h1)) return focusHeading();
  const paged = main?.querySelector('[data-fenn-pages]');
  if (paged && focusPageStart(paged)) return;
  focusHeading();
}
