// A store opener that is already in one state, for the tests of what shows once the store opened.
import type { StoreOpener, StoreState } from '../opener';

/** An opener that hands every subscriber the given state at once and never changes it. */
export function settledOpener(state: StoreState, profile = 'default'): StoreOpener {
  return {
    profile,
    ready: Promise.resolve(state),
    subscribe(listener) {
      listener(state);
      return () => {};
    },
    requestPersistence: async () => undefined,
    start: () => undefined,
  };
}
