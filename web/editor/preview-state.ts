// The preview's store state: the store opener's states with each open store wrapped in a preview
// store, reopened on request so the reader opens its session again after the author reset
// progress or moved the clock.
import type { LearnerStore } from '../records/store';
import type { StoreOpener, StoreState } from '../records/opener';
import { createPreviewStore, type PreviewPicks, type PreviewStore } from './preview-store';

/** An open state whose store is the preview store. */
export type PreviewStoreState =
  Exclude<StoreState, { kind: 'open' }> | (StoreState & { kind: 'open'; store: PreviewStore });

/** The preview's store opener: an opener for the reader, with its store and reopen for the author tools. */
export interface PreviewState extends StoreOpener {
  readonly store: PreviewStore | undefined;
  /** The open state's backend, else the state's kind ("opening" before any). */
  readonly backend: string;
  readonly picks: PreviewPicks;
  onStore(listener: (store: PreviewStore | undefined) => void): () => void;
  reopen(): void;
}

/** Wraps a store opener for the preview. */
export function createPreviewState(opener: StoreOpener): PreviewState {
  const picks: PreviewPicks = { list: [] };
  const stateListeners = new Set<(state: StoreState) => void>();
  const storeListeners = new Set<(store: PreviewStore | undefined) => void>();
  let current: PreviewStoreState | undefined;
  let seen: { inner: LearnerStore; wrapped: PreviewStore } | undefined;
  let resolveReady!: (state: StoreState) => void;
  const ready = new Promise<StoreState>((resolve) => (resolveReady = resolve));

  const publish = (state: PreviewStoreState) => {
    current = state;
    resolveReady(state);
    for (const listener of [...stateListeners]) listener(state);
    const store = state.kind === 'open' ? state.store : undefined;
    for (const listener of [...storeListeners]) listener(store);
  };
  opener.subscribe((state) => {
    if (state.kind !== 'open') return publish(state);
    if (seen?.inner !== state.store) seen = { inner: state.store, wrapped: createPreviewStore(state.store, picks) };
    publish({ ...state, store: seen.wrapped });
  });

  return {
    get profile() {
      return opener.profile;
    },
    ready,
    picks,
    get store() {
      return current?.kind === 'open' ? current.store : undefined;
    },
    get backend() {
      if (!current) return 'opening';
      return current.kind === 'open' ? current.backend : current.kind;
    },
    subscribe(listener) {
      stateListeners.add(listener);
      if (current) listener(current);
      return () => stateListeners.delete(listener);
    },
    onStore(listener) {
      storeListeners.add(listener);
      listener(current?.kind === 'open' ? current.store : undefined);
      return () => storeListeners.delete(listener);
    },
    requestPersistence: () => opener.requestPersistence(),
    start: () => opener.start(),
    reopen() {
      if (current?.kind === 'open') publish({ ...current });
    },
  };
}
