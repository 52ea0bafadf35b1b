import { callQueue } from './call-queue';
import type { RatingRecord, ReviewItem } from './progress';

/** A review session call made at the wrong time, such as moving on from an unanswered item. */
export class SessionError extends Error {
  readonly code: 'unanswered';

  constructor(code: 'unanswered', message: string) {
    super(message);
    this.name = 'SessionError';
    this.code = code;
  }
}

/** How the first answer to a review item ended, a revealed answer included. */
export type FirstStatus = 'pass' | 'fail' | 'error' | 'timeout' | 'revealed';

/** The first answer to a review item: how it went, the hints used and how long it took. */
export interface FirstAnswer {
  status: FirstStatus;
  hintsUsed: number;
  responseMs?: number;
}

/** What the reader session reports of a review answer: whether it was recorded, its status and the ratings it gave. */
export interface HostResult {
  recorded: boolean;
  status: string;
  responseMs?: number;
  ratings?: RatingRecord[];
  [more: string]: unknown;
}

/** Whether the reader session could show a review item, with the variant shown, or why not. */
export type Presentation =
  | { presented: true; variant: number; concepts: string[]; ts: number; repeat?: boolean }
  | { presented: false; reason: string };

/** What a review session needs of the reader session. */
export interface ReviewHost {
  clock(): number;
  title(conceptId: string): string;
  kindOf(exerciseId: string): 'declarative' | 'code';
  present(exerciseId: string, variant: number): Promise<Presentation> | Presentation;
  submit(exerciseId: string, answer: unknown, first: boolean, presentedAt: number): Promise<HostResult>;
  submitCode(exerciseId: string, code: string, first: boolean, presentedAt: number): Promise<HostResult>;
  reveal(
    exerciseId: string,
    confirmSpendLast: boolean,
    first: boolean,
    presentedAt: number,
  ): Promise<{ ratings?: RatingRecord[]; snapshot: unknown }>;
  runCode(exerciseId: string, code: string): Promise<unknown>;
  hintsUsed(exerciseId: string, presentedAt: number): number;
  release(exerciseId: string, presentedAt: number): void;
  since(
    exerciseId: string,
    presentedAt: number,
  ): { submissions: number; passed: boolean; fresh: boolean; hints: unknown[] };
  due(now: number): { items: number; unavailable: string[] };
  nextDueAt(now: number): number | undefined;
  isDue(conceptId: string, now: number): boolean;
  subscribe(listener: () => void): () => void;
}

/** Where a review item stands in the session. */
export type ItemState = 'waiting' | 'current' | 'answered' | 'skipped';

interface Item {
  index: number;
  exerciseId: string;
  chapter: string;
  variant: number;
  concepts: string[];
  state: ItemState;
  ratings: RatingRecord[];
  repeat: boolean;
  presentedAt?: number;
  skipped?: string;
  first?: FirstAnswer;
}

/** A concept's rating with its title, for the review summary. */
export interface RatingSnapshot extends RatingRecord {
  title: string;
}

/** A review item as the review page shows it. */
export interface ItemSnapshot {
  index: number;
  exerciseId: string;
  chapter: string;
  kind: 'declarative' | 'code';
  variant: number;
  concepts: { id: string; title: string }[];
  state: ItemState;
  ratings: RatingSnapshot[];
  submissions: number;
  passed: boolean;
  fresh: boolean;
  hints: unknown[];
  repeat: boolean;
  skipped?: string;
  presentedAt?: number;
  first?: FirstAnswer;
}

/** What a finished review session tells the learner: answered, revealed, concepts strengthened and those that need another look. */
export interface SessionSummary {
  answered: number;
  revealed: number;
  strengthened: RatingSnapshot[];
  needsAnotherLook: RatingSnapshot[];
  stillDue: { id: string; title: string }[];
  unavailable: { id: string; title: string }[];
  dueNow: number;
  nextDueAt?: number;
}

/** The whole review session as the page renders it, frozen; a new one comes with every change. */
export interface SessionSnapshot {
  version: number;
  startedAt: number;
  items: ItemSnapshot[];
  position: number;
  finished: boolean;
  summary: SessionSummary;
  current?: ItemSnapshot;
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const v of Object.values(value)) deepFreeze(v);
  }
  return value;
}

/**
 * Walks the learner through a review queue on top of the reader session: it
 * presents each item, keeps the first answer of each presentation (the one
 * that rates its concepts) and sums up what the review did.
 */
export class ReviewSession {
  private readonly items: Item[];
  private position = 0;
  private version = 0;
  private cached: SessionSnapshot | undefined;
  private readonly listeners = new Set<(snapshot: SessionSnapshot) => void>();
  private readonly unsubscribeHost: () => void;
  private closed = false;

  constructor(
    private readonly host: ReviewHost,
    readonly startedAt: number,
    items: readonly ReviewItem[],
    private readonly unavailable: readonly string[] = [],
  ) {
    this.items = items.map((it, index) => ({
      index,
      exerciseId: it.exerciseId,
      chapter: it.chapter,
      variant: it.variant,
      concepts: [...it.concepts],
      state: 'waiting',
      ratings: [],
      repeat: false,
    }));
    this.position = 0;
    this.unsubscribeHost = host.subscribe(() => this.changed());
  }

  private readonly queue = callQueue();

  private changed(): void {
    this.version++;
    this.cached = undefined;
    if (this.listeners.size === 0) return;
    const snapshot = this.snapshot();
    for (const listener of [...this.listeners]) listener(snapshot);
  }

  private get currentItem(): Item | undefined {
    return this.items[this.position];
  }

  private async presentFrom(start: number): Promise<void> {
    for (let p = start; p < this.items.length; p++) {
      const item = this.items[p];
      const shown = await this.host.present(item.exerciseId, item.variant);
      if (shown.presented) {
        this.position = p;
        item.variant = shown.variant;
        item.concepts = [...shown.concepts];
        item.presentedAt = shown.ts;
        item.repeat = shown.repeat === true;
        item.state = 'current';
        this.changed();
        return;
      }
      item.state = 'skipped';
      item.skipped = shown.reason;
      this.changed();
    }
    this.position = this.items.length;
    this.changed();
  }

  begin(): Promise<SessionSnapshot> {
    return this.queue(async () => {
      await this.presentFrom(0);
      return this.snapshot();
    });
  }

  next(): Promise<SessionSnapshot> {
    return this.queue(async () => {
      const item = this.currentItem;
      if (!item) return this.snapshot();
      if (item.state === 'waiting' || item.state === 'current') {
        throw new SessionError(
          'unanswered',
          `review item "${item.exerciseId}" is not answered yet: submit an answer or ` +
            'reveal the solution (which rates Again) before next()',
        );
      }
      this.release(item);
      await this.presentFrom(this.position + 1);
      return this.snapshot();
    });
  }

  private release(item: Item): void {
    if (item.presentedAt !== undefined) this.host.release(item.exerciseId, item.presentedAt);
  }

  /** The current item when the answer is for it and it has been presented. */
  private live(exerciseId: string): Item | undefined {
    const item = this.currentItem;
    if (!item || item.exerciseId !== exerciseId || item.presentedAt === undefined) return undefined;
    return item.state === 'current' || item.state === 'answered' ? item : undefined;
  }

  private answer(
    exerciseId: string,
    send: (first: boolean, presentedAt: number) => Promise<HostResult>,
  ): Promise<HostResult> {
    return this.queue(async () => {
      const item = this.live(exerciseId);
      const first = item !== undefined && item.first === undefined;
      const presentedAt = item?.presentedAt ?? 0;
      const hintsUsed = item ? this.host.hintsUsed(exerciseId, presentedAt) : 0;
      const result = await send(first, presentedAt);
      if (item && first && result.recorded && result.status !== 'grader-error') {
        item.first = {
          status: result.status as FirstStatus,
          hintsUsed,
          ...(result.responseMs !== undefined ? { responseMs: result.responseMs } : {}),
        };
        item.ratings = [...(result.ratings ?? [])];
        item.state = 'answered';
        this.changed();
      }
      return result;
    });
  }

  submit(exerciseId: string, answer: unknown): Promise<HostResult> {
    return this.answer(exerciseId, (first, at) => this.host.submit(exerciseId, answer, first, at));
  }

  submitCode(exerciseId: string, code: string): Promise<HostResult> {
    return this.answer(exerciseId, (first, at) => this.host.submitCode(exerciseId, code, first, at));
  }

  runCode(exerciseId: string, code: string): Promise<unknown> {
    return this.host.runCode(exerciseId, code);
  }

  reveal(exerciseId: string, { confirmSpendLast = false }: { confirmSpendLast?: boolean } = {}): Promise<unknown> {
    return this.queue(async () => {
      const item = this.live(exerciseId);
      const first = item !== undefined && item.first === undefined;
      const presentedAt = item?.presentedAt ?? 0;
      const hintsUsed = item ? this.host.hintsUsed(exerciseId, presentedAt) : 0;
      const result = await this.host.reveal(exerciseId, confirmSpendLast, first, presentedAt);
      if (item && first) {
        item.first = { status: 'revealed', hintsUsed };
        item.ratings = [...(result.ratings ?? [])];
        item.state = 'answered';
        this.changed();
      }
      return result.snapshot;
    });
  }

  subscribe(listener: (snapshot: SessionSnapshot) => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  itemFor(exerciseId: string): ItemSnapshot | undefined {
    const current = this.snapshot().current;
    return current && current.exerciseId === exerciseId ? current : undefined;
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.unsubscribeHost();
    this.listeners.clear();
    const item = this.currentItem;
    if (item && item.state !== 'skipped') this.release(item);
  }

  private itemSnapshot(item: Item): ItemSnapshot {
    const since =
      item.presentedAt !== undefined
        ? this.host.since(item.exerciseId, item.presentedAt)
        : { submissions: 0, passed: false, fresh: true, hints: [] };
    return {
      index: item.index,
      exerciseId: item.exerciseId,
      chapter: item.chapter,
      kind: this.host.kindOf(item.exerciseId),
      variant: item.variant,
      concepts: item.concepts.map((id) => ({ id, title: this.host.title(id) })),
      state: item.state,
      ratings: item.ratings.map((r) => ({ ...r, title: this.host.title(r.conceptId) })),
      submissions: since.submissions,
      passed: since.passed,
      fresh: since.fresh,
      hints: [...since.hints],
      repeat: item.repeat,
      ...(item.skipped !== undefined ? { skipped: item.skipped } : {}),
      ...(item.presentedAt !== undefined ? { presentedAt: item.presentedAt } : {}),
      ...(item.first ? { first: { ...item.first } } : {}),
    };
  }

  private summary(items: ItemSnapshot[]): SessionSummary {
    const now = this.host.clock();
    const answered = items.filter((i) => i.state === 'answered');
    const latest = new Map<string, RatingSnapshot>();
    for (const item of items) for (const r of item.ratings) latest.set(r.conceptId, r);
    const byDue = (state: string) =>
      [...latest.values()].filter((r) => r.state === state).sort((a, b) => a.dueAt - b.dueAt);
    const stillDue: { id: string; title: string }[] = [];
    for (const item of items) {
      if (item.state !== 'skipped') continue;
      for (const c of item.concepts) {
        if (latest.has(c.id) || stillDue.some((s) => s.id === c.id) || !this.host.isDue(c.id, now)) continue;
        stillDue.push({ ...c });
      }
    }
    const open = items.filter((i) => i.state === 'waiting' || i.state === 'current').length;
    const nextDueAt = this.host.nextDueAt(now);
    return {
      answered: answered.length,
      revealed: answered.filter((i) => i.first?.status === 'revealed').length,
      strengthened: byDue('learned'),
      needsAnotherLook: byDue('shaky'),
      stillDue,
      unavailable: this.unavailable.map((id) => ({ id, title: this.host.title(id) })),
      dueNow: Math.max(0, this.host.due(now).items - open),
      ...(nextDueAt !== undefined ? { nextDueAt } : {}),
    };
  }

  snapshot(): SessionSnapshot {
    if (this.cached) return this.cached;
    const items = this.items.map((i) => this.itemSnapshot(i));
    const finished = this.position >= this.items.length;
    const snapshot: SessionSnapshot = {
      version: this.version,
      startedAt: this.startedAt,
      items,
      position: Math.min(this.position, this.items.length),
      finished,
      summary: this.summary(items),
      ...(finished ? {} : { current: items[this.position] }),
    };
    this.cached = deepFreeze(snapshot);
    return this.cached;
  }
}

/** The review runner the reader drives: one review session over its host. */
export const ReviewRunner = ReviewSession;
export type ReviewRunner = ReviewSession;
