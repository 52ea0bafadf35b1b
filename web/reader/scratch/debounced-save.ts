// A save made a while after the last change, and at once when the page is hidden for good, when
// the window closes and when the component goes: scratch work is never left unsaved.
import { useEffect, useRef } from 'preact/hooks';
import { PAGE_SAVES } from '../../shell/pending-saves';

/** What a component does with its debounced save. */
export interface DebouncedSave {
  /** Marks a change and restarts the wait. */
  changed(): void;
  /** Makes a pending save now; settles when it is written (or failed). */
  flush(): Promise<void>;
}

/** A save that runs `write` (the latest one given) `ms` after the last change, only when something changed. */
export function useDebouncedSave(ms: number, write: () => Promise<void> | undefined): DebouncedSave {
  const latest = useRef(write);
  latest.current = write;
  const state = useRef<{ dirty: boolean; timer?: ReturnType<typeof setTimeout> }>({ dirty: false });
  const api = useRef<DebouncedSave | null>(null);
  if (!api.current) {
    const flush = (): Promise<void> => {
      const s = state.current;
      if (s.timer !== undefined) clearTimeout(s.timer);
      s.timer = undefined;
      if (!s.dirty) return Promise.resolve();
      s.dirty = false;
      return latest.current() ?? Promise.resolve();
    };
    api.current = {
      flush,
      changed() {
        const s = state.current;
        s.dirty = true;
        if (s.timer !== undefined) clearTimeout(s.timer);
        s.timer = setTimeout(() => void flush(), ms);
      },
    };
  }
  useEffect(() => {
    const { flush } = api.current!;
    const onHide = () => void flush();
    window.addEventListener('pagehide', onHide);
    const off = PAGE_SAVES.add(flush);
    return () => {
      window.removeEventListener('pagehide', onHide);
      off();
      void flush();
    };
  }, []);
  return api.current;
}
