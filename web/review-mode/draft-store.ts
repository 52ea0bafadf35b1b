// Where the review in progress is kept: in memory for the page, in the page's local storage and,
// when the host has them, in the native review drafts. Host writes of one key run in order, one
// after another; a failure is logged and the page's storage carries on.
import { chooseDraft, type Draft, keptText, readKept } from './draft';

/** The host's draft calls, when it has them. */
export interface DraftHost {
  readReviewDraft?(key: string): Promise<string | null>;
  writeReviewDraft?(key: string, text: string): Promise<void>;
}

/** Logged when the host cannot read its draft. */
export const READ_FAILED = "Fennwold: the host could not read the review in progress; the page's storage has it";
/** Logged when the host cannot keep a draft. */
export const WRITE_FAILED = "Fennwold: the host could not keep the review in progress; the page's storage still has it";

/** The drafts of one page: loaded once per key, kept after every change. */
export class DraftStore {
  private readonly loaded = new Map<string, Promise<Draft>>();
  private readonly memory = new Map<string, Draft>();
  private readonly writes = new Map<string, Promise<void>>();

  constructor(
    private readonly storage: Storage | undefined,
    private readonly host: DraftHost | undefined,
    private readonly now: () => number = Date.now,
    private readonly log: (message: string, error: unknown) => void = (m, e) => console.error(m, e),
  ) {}

  /** The draft of a key: the newer of the two kept copies the first time, from memory afterwards. */
  load(key: string): Promise<Draft> {
    let loading = this.loaded.get(key);
    if (!loading) {
      loading = this.readBoth(key);
      this.loaded.set(key, loading);
    }
    return loading.then((first) => this.memory.get(key) ?? first);
  }

  private async readBoth(key: string): Promise<Draft> {
    let localText: string | null = null;
    try {
      localText = this.storage?.getItem(key) ?? null;
    } catch {
      localText = null;
    }
    let nativeText: string | null = null;
    if (this.host?.readReviewDraft) {
      try {
        nativeText = await this.host.readReviewDraft(key);
      } catch (error) {
        this.log(READ_FAILED, error);
      }
    }
    const { draft, from } = chooseDraft(readKept(localText, key), readKept(nativeText, key), key);
    // The host's copy is older (or missing): it gets the page's, unchanged.
    if (from === 'local') this.hostWrite(key, keptText(draft));
    if (!this.memory.has(key)) this.memory.set(key, draft);
    return draft;
  }

  /** Keeps a changed draft: in memory, in local storage and at the host, stamped now. Gives the kept draft. */
  keep(draft: Draft): Draft {
    const kept: Draft = { ...draft, at: this.now() };
    this.memory.set(kept.key, kept);
    const text = keptText(kept);
    try {
      this.storage?.setItem(kept.key, text);
    } catch {
      // A full or refused storage still leaves the host's copy and the page's memory.
    }
    this.hostWrite(kept.key, text);
    return kept;
  }

  /** Settles when every host write asked for so far has ended. */
  settled(key: string): Promise<void> {
    return this.writes.get(key) ?? Promise.resolve();
  }

  private hostWrite(key: string, text: string): void {
    const host = this.host;
    if (!host?.writeReviewDraft) return;
    const previous = this.writes.get(key) ?? Promise.resolve();
    const next = previous.then(() =>
      host.writeReviewDraft!(key, text).catch((error: unknown) => this.log(WRITE_FAILED, error)),
    );
    this.writes.set(key, next);
  }
}
