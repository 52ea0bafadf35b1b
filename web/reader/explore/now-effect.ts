// A signal effect that runs as soon as the signals it reads change. The component library's own
// signal effect waits for the next animation frame; an explore already commits its values once per
// frame, so waiting again would put every redraw a frame behind the learner's hand.
import { effect } from '@preact/signals';
import { useEffect, useRef, type Inputs } from 'preact/hooks';

/** Runs `run` now and again whenever a signal it read changes, until the component goes or `deps` change. */
export function useNowEffect(run: () => void, deps: Inputs = []): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => effect(() => void latest.current()), deps);
}
