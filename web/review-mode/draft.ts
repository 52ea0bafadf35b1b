// The review in progress: what the reviewer wrote since the review copy opened, kept in the
// page's local storage and, on the desktop, in the native review drafts, so that closing the
// window loses nothing. This file holds its shape, its key and which kept copy wins.
import type { Anchor } from '../editorial/problems';
import type { ReviewRecord } from '../editorial/record';
import type { ReviewerStatus } from '../editorial/names';

/** A comment the reviewer wrote in this copy. */
export interface DraftComment {
  readonly id: string;
  readonly chapter: string;
  readonly anchor?: Anchor;
  /** Local time "YYYY-MM-DDTHH:MM". */
  readonly at: string;
  readonly body: string;
  /** True once it went into a saved reviewer's file. */
  readonly saved: boolean;
}

/** A reply the reviewer wrote to a thread, its own or the book's. */
export interface DraftReply {
  readonly to: string;
  readonly at: string;
  readonly body?: string;
  readonly status?: ReviewerStatus;
  readonly saved: boolean;
}

/** Text the reviewer has typed but not yet added: the composer's comment or a reply being written. */
export interface DraftTyping {
  readonly comment?: { readonly chapter: string; readonly anchor?: Anchor; readonly body: string };
  readonly reply?: { readonly to: string; readonly status?: ReviewerStatus; readonly body: string };
}

/** The review in progress of one review copy. */
export interface Draft {
  readonly key: string;
  /** Milliseconds since the epoch of the last change; 0 for a draft never changed. */
  readonly at: number;
  readonly comments: readonly DraftComment[];
  readonly replies: readonly DraftReply[];
  readonly typing?: DraftTyping;
}

/** The prefix of every draft key, in local storage and in the native drafts alike. */
export const DRAFT_PREFIX = 'fennwold:review:';

/** The key of a review copy's draft: its book, the day it was built and the commit it was built from. */
export function draftKey(record: Pick<ReviewRecord, 'book' | 'built' | 'source'>): string {
  return `${DRAFT_PREFIX}${record.book.id}:${record.built}:${record.source?.commit ?? 'none'}`;
}

/** A draft with nothing in it. */
export const emptyDraft = (key: string): Draft => ({ key, at: 0, comments: [], replies: [] });

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const listOf = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

/**
 * A kept text read back as the draft of `key`, or nothing when it does not parse or belongs to
 * another review copy. Missing lists count as empty and a missing time as 0; items that are not
 * objects are dropped.
 */
export function readKept(text: string | null | undefined, key: string): Draft | null {
  if (typeof text !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObj(value)) return null;
  if (value.key !== undefined && value.key !== key) return null;
  const at = typeof value.at === 'number' && Number.isFinite(value.at) ? value.at : 0;
  const comments = listOf(value.comments).filter(
    (c): c is DraftComment => isObj(c) && typeof c.id === 'string' && typeof c.body === 'string',
  );
  const replies = listOf(value.replies).filter((r): r is DraftReply => isObj(r) && typeof r.to === 'string');
  const draft: Draft = {
    key,
    at,
    comments: comments.map((c) => ({ ...c, saved: c.saved === true })),
    replies: replies.map((r) => ({ ...r, saved: r.saved === true })),
  };
  return isObj(value.typing) ? { ...draft, typing: value.typing as DraftTyping } : draft;
}

/** Which kept copy a page starts from: the native one when it is at least as recent, else the local one. */
export type DraftSource = 'native' | 'local' | 'none';

/** The draft to start from, and where it came from. */
export function chooseDraft(
  local: Draft | null,
  native: Draft | null,
  key: string,
): { readonly draft: Draft; readonly from: DraftSource } {
  if (native && (!local || native.at >= local.at)) return { draft: native, from: 'native' };
  if (local) return { draft: local, from: 'local' };
  return { draft: emptyDraft(key), from: 'none' };
}

/** The stored text of a draft. */
export const keptText = (draft: Draft): string => JSON.stringify(draft);

/** How many of the reviewer's comments and replies have not gone into a saved file yet. */
export const unsavedCount = (draft: Draft): number =>
  draft.comments.filter((c) => !c.saved).length + draft.replies.filter((r) => !r.saved).length;

/** Whether the draft holds any comment or reply at all. */
export const hasItems = (draft: Draft): boolean => draft.comments.length > 0 || draft.replies.length > 0;

/** The draft with every comment and reply marked as saved in a file. */
export const markedSaved = (draft: Draft): Draft => ({
  ...draft,
  comments: draft.comments.map((c) => ({ ...c, saved: true })),
  replies: draft.replies.map((r) => ({ ...r, saved: true })),
});
