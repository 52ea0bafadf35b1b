// Whether a panel of the editor window is docked beside the page, open over it or closed: the
// margin docks from 1180 pixels of window width, the outline from 1480.
import { useEffect, useState } from 'preact/hooks';

/** How a panel stands. */
export type PanelMode = 'docked' | 'open' | 'closed';

/** The narrowest windows in which each panel docks. */
export const DOCK_WIDTH = { outline: 1480, margin: 1180 } as const;

/** The window's width, followed as it changes. */
export function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const on = () => setWidth(window.innerWidth);
    window.addEventListener('resize', on);
    return () => window.removeEventListener('resize', on);
  }, []);
  return width;
}

/** A panel's mode from the window's width and whether it was opened over the page. */
export const panelMode = (width: number, dockFrom: number, opened: boolean): PanelMode =>
  width >= dockFrom ? 'docked' : opened ? 'open' : 'closed';
