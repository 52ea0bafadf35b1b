// The page the headless-browser run drives (run-chromium.mjs): the store opener on the
// real database worker, and the worker's channel spoken to directly.
import { createDatabaseWorker } from '../database-worker';
import { openLearnerStore, type StoreState } from '../opener';
import type { LearnerStore } from '../store';
import { channelClient } from '../worker-channel';

const states: string[] = [];
let store: LearnerStore | undefined;

/** What a step of the run answers: the states seen so far and the page's attributes. */
function report(extra: Record<string, unknown> = {}) {
  const root = document.documentElement;
  return { states: [...states], dataStore: root.dataset.store, error: root.dataset.storeError, ...extra };
}

const road = {
  /** Opens the profile's store with the page's opener; answers once the first state is published. */
  async open(profile: string) {
    const opener = openLearnerStore({ profile, createWorker: createDatabaseWorker });
    opener.subscribe((state: StoreState) => {
      states.push(state.kind === 'open' ? state.backend : state.kind);
      if (state.kind === 'open') store = state.store;
    });
    await opener.ready;
    return report();
  },
  /** Waits until the store is open (or the time is up). */
  async waitOpen(ms: number) {
    const until = Date.now() + ms;
    while (!store && Date.now() < until) await new Promise((r) => setTimeout(r, 50));
    return report();
  },
  /** Stores one attempt. */
  async addAttempt(ts: number) {
    await (store as LearnerStore).addAttempt({
      bookId: 'book',
      exerciseId: 'ex',
      variant: 0,
      ts,
      status: 'pass',
      parts: [],
      hintsUsed: 0,
      revealed: false,
      review: false,
    });
    return report();
  },
  /** The stamps of the attempts stored. */
  async stamps() {
    return (await (store as LearnerStore).listAttempts('book')).map((a) => a.ts);
  },
  /** Sends open requests to one new worker; answers each reply's error message, or "ok". */
  async openTwice(first: { filename: string; directory?: string }, second: { filename: string; directory?: string }) {
    const worker = createDatabaseWorker();
    const client = channelClient(worker);
    const outcome = (p: Promise<unknown>) =>
      p.then(
        () => 'ok',
        (e: Error) => e.message,
      );
    try {
      const answers = [await outcome(client.open(first))];
      if (answers[0] === 'ok' && first.directory !== second.directory) answers.push(await outcome(client.close()));
      answers.push(await outcome(client.open(second)));
      return answers;
    } finally {
      worker.terminate();
    }
  },
};

(window as unknown as { fennRoad: typeof road }).fennRoad = road;
document.documentElement.dataset.roadReady = 'true';
