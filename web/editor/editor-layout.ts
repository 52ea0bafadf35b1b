// Where the editor's two panels stand at a window width: the outline docked beside the page from
// 1480 pixels on, the margin from 1180; below those each is closed or open over the page, and at
// most one is open over it at a time. A value, changed by the operations below.

/** The editor's side panels. */
export type PanelName = 'outline' | 'margin';

/** How a panel shows: beside the page, over it, or not at all. */
export type PanelMode = 'docked' | 'open' | 'closed';

/** A part's panel as the root's layout has it; opening and closing change that one layout. */
export interface PartPanel {
  readonly mode: PanelMode;
  /** Opens the panel over the page (closing the other one there); a docked panel stays. */
  open(): void;
  /** Closes the panel when it is open over the page, giving its toggle the focus back. */
  close(): void;
}

/** The id of the margin part's panel, which its toggle in the editor's dock controls. */
export const MARGIN_ID = 'fenn-ed-margin';

/** The narrowest window each panel is docked in. */
export const DOCK_WIDTHS: Readonly<Record<PanelName, number>> = { outline: 1480, margin: 1180 };

/** The panels' layout: the window's width and the panel open over the page, if any. */
export interface EditorLayout {
  readonly width: number;
  readonly over?: PanelName;
}

/** The layout of a window of that width with nothing open over the page. */
export const layoutAt = (width: number): EditorLayout => ({ width });

/** How a panel shows in the layout. */
export function panelMode(layout: EditorLayout, panel: PanelName): PanelMode {
  if (layout.width >= DOCK_WIDTHS[panel]) return 'docked';
  return layout.over === panel ? 'open' : 'closed';
}

/** Opens a panel over the page (closing the other one there); a docked panel stays as it is. */
export function openPanel(layout: EditorLayout, panel: PanelName): EditorLayout {
  return panelMode(layout, panel) === 'docked' ? layout : { width: layout.width, over: panel };
}

/** Closes a panel open over the page, or whichever is open when none is named. */
export function closePanel(layout: EditorLayout, panel?: PanelName): EditorLayout {
  return layout.over !== undefined && (panel === undefined || layout.over === panel) ? layoutAt(layout.width) : layout;
}

/** Opens a closed panel, closes an open one; a docked panel stays. */
export function togglePanel(layout: EditorLayout, panel: PanelName): EditorLayout {
  return panelMode(layout, panel) === 'open' ? closePanel(layout, panel) : openPanel(layout, panel);
}

/** The layout at a new width: a panel that docks there is no longer over the page. */
export function resizeLayout(layout: EditorLayout, width: number): EditorLayout {
  const over = layout.over !== undefined && width < DOCK_WIDTHS[layout.over] ? layout.over : undefined;
  return over === undefined ? layoutAt(width) : { width, over };
}
