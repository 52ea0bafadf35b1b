// A polite live region's text that announces a repeated sentence again: the
// line is cleared first and the new text set a moment later.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

/** How long the line stays empty before the new text, so that a repeat is heard. */
export const ANNOUNCE_GAP_MS = 60;

/** The text to show in a status line and the function that announces a new one. */
export function useAnnouncer(): [string, (text: string) => void] {
  const [text, setText] = useState('');
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const announce = useCallback((next: string) => {
    clearTimeout(timer.current);
    setText('');
    timer.current = setTimeout(() => setText(next), ANNOUNCE_GAP_MS);
  }, []);
  return [text, announce];
}
