// Which keys and swipes turn a page: the arrow keys unless the focus is in something that uses
// arrows, Page Up and Down unless the focus is in a text field, and a quick sideways swipe.

/** A page turn's direction: 1 forward, -1 back. */
export type TurnDirection = 1 | -1;

/** What a page key asks for: the direction, and whether it is a page key (which scrolls a long page first). */
export interface PageKey {
  readonly dir: TurnDirection;
  readonly paging: boolean;
}

const KEYS: Readonly<Record<string, PageKey>> = {
  ArrowRight: { dir: 1, paging: false },
  ArrowLeft: { dir: -1, paging: false },
  PageDown: { dir: 1, paging: true },
  PageUp: { dir: -1, paging: true },
};

/** Input types that are buttons rather than places to type. */
const BUTTON_INPUTS = new Set(['button', 'submit', 'reset', 'checkbox', 'radio', 'image', 'file', 'color']);

/** Roles of controls that use the arrow keys themselves. */
const ARROW_ROLES = [
  'application',
  'slider',
  'spinbutton',
  'radiogroup',
  'radio',
  'listbox',
  'option',
  'tablist',
  'tab',
  'menu',
  'menubar',
  'menuitem',
  'menuitemradio',
  'menuitemcheckbox',
  'grid',
  'gridcell',
  'tree',
  'treeitem',
  'combobox',
  'textbox',
  'toolbar',
];
const ARROW_PLACES = [
  'input',
  'textarea',
  'select',
  'audio',
  'video',
  'svg',
  'canvas',
  'dialog',
  '[contenteditable]:not([contenteditable="false"])',
  '.cm-editor',
  '[data-keeps-arrows]',
  ...ARROW_ROLES.map((r) => `[role="${r}"]`),
].join(',');
const TEXT_PLACES = [
  'textarea',
  'dialog',
  '[contenteditable]:not([contenteditable="false"])',
  '.cm-editor',
  '[role="dialog"]',
  '[role="textbox"]',
  '[role="application"]',
].join(',');
const SWIPE_REFUSERS = [
  'a',
  'button',
  'input',
  'select',
  'textarea',
  'label',
  'summary',
  '[contenteditable]:not([contenteditable="false"])',
  '.cm-editor',
  'svg',
  'canvas',
  '[role="application"]',
  '[role="slider"]',
  '[role="button"]',
].join(',');

/** Whether `el` or an element around it scrolls sideways. */
export function insideSidewaysScroller(el: Element | null): boolean {
  for (let at = el; at && at !== at.ownerDocument.documentElement; at = at.parentElement) {
    if (at.scrollWidth <= at.clientWidth + 1) continue;
    const overflow = at.ownerDocument.defaultView?.getComputedStyle(at).overflowX;
    if (overflow === 'auto' || overflow === 'scroll') return true;
  }
  return false;
}

function isTextField(el: Element): boolean {
  if (el.closest(TEXT_PLACES)) return true;
  const input = el.closest('input');
  return !!input && !BUTTON_INPUTS.has(input.type);
}

/** The key event's fields that decide a page key. */
export interface KeyFacts {
  readonly key: string;
  readonly altKey: boolean;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly shiftKey: boolean;
  readonly isComposing: boolean;
  readonly defaultPrevented: boolean;
  readonly target: EventTarget | null;
}

/** The page turn a key asks for, or undefined when the key is not the pages' to take. */
export function pageKey(e: KeyFacts, dialogOpen: boolean): PageKey | undefined {
  const wanted = Object.hasOwn(KEYS, e.key) ? KEYS[e.key] : undefined;
  if (!wanted || dialogOpen || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.isComposing) return undefined;
  if (e.defaultPrevented) return undefined;
  const target = e.target instanceof Element ? e.target : null;
  if (target) {
    if (wanted.paging ? isTextField(target) : !!target.closest(ARROW_PLACES) || insideSidewaysScroller(target))
      return undefined;
  }
  return wanted;
}

/** Whether the back shortcut (Alt+ArrowLeft) may act: not in a field or a dialog. */
export function isBackKey(e: KeyFacts, dialogOpen: boolean): boolean {
  if (e.key !== 'ArrowLeft' || !e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.isComposing) return false;
  if (dialogOpen || e.defaultPrevented) return false;
  const target = e.target instanceof Element ? e.target : null;
  return !target?.closest(
    'input, textarea, select, dialog, [contenteditable]:not([contenteditable="false"]), .cm-editor',
  );
}

/** Whether a touch starting on `target` may be a page swipe. */
export function swipeMayStart(target: EventTarget | null): boolean {
  const el = target instanceof Element ? target : null;
  return !el || (!el.closest(SWIPE_REFUSERS) && !insideSidewaysScroller(el));
}

/** The longest a swipe may take, in milliseconds. */
export const SWIPE_MS = 800;
/** The least a swipe moves sideways, in pixels. */
export const SWIPE_MIN = 56;

/** The turn a finished swipe asks for (to the left: forward), or undefined. */
export function swipeTurn(dx: number, dy: number, ms: number): TurnDirection | undefined {
  if (ms > SWIPE_MS || Math.abs(dx) < SWIPE_MIN || Math.abs(dx) < 2 * Math.abs(dy)) return undefined;
  return dx < 0 ? 1 : -1;
}

/** Whether a dialog is open in the document. */
export function dialogOpen(doc: Document): boolean {
  return !!doc.querySelector('dialog[open], [aria-modal="true"]');
}
