// A learner store opener for tests: it stays pending until the test sends it a state.
import type { StoreOpener, StoreState } from '../../records/opener';

/** An opener whose states the test sends; a late subscriber gets the last one sent. */
export function sentOpener(): StoreOpener & { send(state: StoreState): void } {
  const listeners = new Set<(s: StoreState) => void>();
  let last: StoreState | undefined;
  return {
    profile: 'default',
    ready: new Promise(() => {}),
    subscribe(l) {
      listeners.add(l);
      if (last) l(last);
      return () => listeners.delete(l);
    },
    requestPersistence: async () => undefined,
    start: () => undefined,
    send(state) {
      last = state;
      for (const l of listeners) l(state);
    },
  };
}
