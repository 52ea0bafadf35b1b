// A modal dialog of the editor window: shown as the page's top layer when it mounts (the rest of
// the page inert), and closed by its owner on Escape.
import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

/** The dialog's ref, shown modal once mounted, and the handlers that close it on Escape. */
export function useModal(onClose: () => void): {
  ref: RefObject<HTMLDialogElement>;
  onCancel: (e: Event) => void;
  onKeyDown: (e: KeyboardEvent) => void;
} {
  const ref = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || el.open) return;
    // An engine without modal dialogs still shows it, over the page.
    if (typeof el.showModal === 'function') el.showModal();
    else el.setAttribute('open', '');
  }, []);
  return {
    ref,
    onCancel: (e) => {
      e.preventDefault();
      onClose();
    },
    onKeyDown: (e) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      onClose();
    },
  };
}
