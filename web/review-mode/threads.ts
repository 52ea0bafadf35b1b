// The threads the panel lists: the book's own from the review record, then the reviewer's from
// the draft, with the reviewer's replies appended; and who may resolve or reopen which.
import { BOOK_CHAPTER, type ReviewerStatus } from '../editorial/names';
import type { RecordComment, RecordReply, ReviewRecord } from '../editorial/record';
import type { Draft, DraftComment, DraftReply } from './draft';

/** A reply as the panel shows it: the record's, or the reviewer's own with the draft reply it comes from. */
export interface ThreadReply extends RecordReply {
  readonly own?: DraftReply;
}

/** A comment thread as the panel shows it: a record comment, or the reviewer's own with its draft comment. */
export interface Thread extends Omit<RecordComment, 'replies'> {
  readonly replies: readonly ThreadReply[];
  readonly own?: DraftComment;
}

/** Every thread: the record's, then the draft's, each with the draft's replies appended in order. */
export function buildThreads(record: ReviewRecord, draft: Draft, reviewer: string): Thread[] {
  const threads: Thread[] = [
    ...record.comments,
    ...draft.comments.map((c): Thread => ({
      id: c.id,
      chapter: c.chapter,
      ...(c.anchor ? { anchor: c.anchor } : {}),
      by: reviewer,
      at: c.at,
      status: 'open',
      body: c.body,
      replies: [],
      place: 'found',
      own: c,
    })),
  ];
  const byId = new Map(threads.map((t, i) => [t.id, i]));
  for (const reply of draft.replies) {
    const i = byId.get(reply.to);
    if (i === undefined) continue;
    const t = threads[i];
    threads[i] = {
      ...t,
      status: reply.status ?? t.status,
      replies: [
        ...t.replies,
        {
          by: reviewer,
          at: reply.at,
          ...(reply.body !== undefined ? { body: reply.body } : {}),
          ...(reply.status !== undefined ? { status: reply.status } : {}),
          own: reply,
        },
      ],
    };
  }
  return threads;
}

/** The status changes a reviewer may make on a thread: only its author, by exact name. */
export function statusActions(thread: Pick<Thread, 'by' | 'status'>, reviewer: string): readonly ReviewerStatus[] {
  if (reviewer === '' || thread.by !== reviewer) return [];
  const out: ReviewerStatus[] = [];
  if (thread.status === 'open' || thread.status === 'addressed' || thread.status === 'reopened') out.push('resolved');
  if (thread.status === 'addressed' || thread.status === 'resolved') out.push('reopened');
  return out;
}

/** Whether a reply may be sent: a reopening needs a reason, resolving needs nothing, a plain reply needs text. */
export function replyReady(status: ReviewerStatus | undefined, body: string): boolean {
  if (status === 'resolved') return true;
  return body.trim() !== '';
}

/** The threads on one chapter, and those on the whole book. */
export function threadsOf(threads: readonly Thread[], chapter: string | undefined) {
  return {
    chapter: chapter === undefined ? [] : threads.filter((t) => t.chapter === chapter),
    book: threads.filter((t) => t.chapter === BOOK_CHAPTER),
  };
}

/** The local time "YYYY-MM-DDTHH:MM" of a moment. */
export function localTime(ms: number): string {
  const d = new Date(ms);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${String(d.getFullYear()).padStart(4, '0')}-${two(d.getMonth() + 1)}-${two(d.getDate())}T${two(d.getHours())}:${two(d.getMinutes())}`;
}

/** A new comment id: "c-" and eight hexadecimal digits from the random source, unlike every id taken. */
export function newCommentId(taken: ReadonlySet<string>, fill: (bytes: Uint8Array) => void): string {
  for (;;) {
    const bytes = new Uint8Array(4);
    fill(bytes);
    const id = `c-${Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')}`;
    if (!taken.has(id)) return id;
  }
}
