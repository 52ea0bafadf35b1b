// The reviewer's file (.fennreview): the comments and replies a reviewer saves for the author,
// its reader (which normalises and reports every defect), its writer and its proposed name.
import { REVIEWER_FORMAT, REVIEWER_STATUSES, type ReviewerStatus } from './names';
import {
  Checks,
  COMMENT_ID,
  DAY,
  REPLY_TO,
  TIME,
  isObject,
  type Anchor,
  type ReadResult,
  type ReviewSource,
} from './problems';

/** The book a review is about. */
export interface ReviewedBook {
  readonly id: string;
  readonly version: string;
  readonly title?: string;
  readonly language?: string;
}

/** A comment the reviewer wrote. */
export interface ReviewerComment {
  readonly id: string;
  readonly chapter: string;
  readonly anchor?: Anchor;
  readonly at: string;
  readonly body: string;
}

/** The reviewer's answer in a thread, of the record or of this file. */
export interface ReviewerReply {
  readonly to: string;
  readonly at: string;
  readonly body?: string;
  readonly status?: ReviewerStatus;
}

/** A reviewer's file as read or to be written. */
export interface ReviewerFile {
  readonly format: typeof REVIEWER_FORMAT;
  readonly formatVersion: 1;
  readonly book: ReviewedBook;
  readonly source?: ReviewSource;
  readonly built?: string;
  /** The name the reviewer gave: a claim, not a proven identity. */
  readonly reviewer: string;
  readonly saved: string;
  readonly comments: readonly ReviewerComment[];
  readonly replies: readonly ReviewerReply[];
}

/** Reads a parsed reviewer's file: the normalised review, or every problem with its place and fix. */
export function readReviewerFile(value: unknown): ReadResult<ReviewerFile> {
  if (!isObject(value)) {
    return {
      ok: false,
      problems: [
        { at: '', message: 'the file is not a JSON object', fix: 'save the review again from the Fennwold app' },
      ],
    };
  }
  const c = new Checks();
  const format = c.format(value, REVIEWER_FORMAT, 'a .fennreview file', 'open a .fennreview file');
  if (format) return { ok: false, problems: [format] };

  let book: ReviewedBook | undefined;
  if (!isObject(value.book)) {
    c.add('book', 'the review names no book', 'write "book": { "id": ..., "version": ... }');
  } else {
    const id = c.text(value.book, 'id', 'book', true).value;
    const version = c.text(value.book, 'version', 'book', true).value;
    const title = c.text(value.book, 'title', 'book', false).value;
    const language = c.text(value.book, 'language', 'book', false).value;
    if (id !== undefined && version !== undefined) {
      book = {
        id,
        version,
        ...(title !== undefined ? { title } : {}),
        ...(language !== undefined ? { language } : {}),
      };
    }
  }
  const source = c.source(value);
  const built = c.text(value, 'built', '', false, DAY);
  const reviewer = c.text(value, 'reviewer', '', true);
  const saved = c.text(value, 'saved', '', true, TIME);

  const ids = new Set<string>();
  const comments: ReviewerComment[] = [];
  c.list(value, 'comments', '').forEach((raw, i) => {
    const path = `comments[${i}]`;
    if (!isObject(raw)) {
      c.add(
        path,
        `${path} must be an object with id, chapter, at and body`,
        'write { "id": "c-1a2b3c4d", "chapter": "01-one", "at": "2026-10-17T10:00", "body": "..." }',
      );
      return;
    }
    const before = c.count;
    const id = c.text(raw, 'id', path, true, COMMENT_ID);
    const chapter = c.text(raw, 'chapter', path, true);
    const anchor = c.anchor(raw, 'anchor', path);
    const at = c.text(raw, 'at', path, true, TIME);
    const body = c.text(raw, 'body', path, true);
    if (id.value !== undefined && ids.has(id.value)) {
      c.add(`${path}.id`, `two comments of the review have the id ${id.value}`, 'give one of them another id');
    }
    if (c.count > before) return;
    ids.add(id.value!);
    comments.push({
      id: id.value!,
      chapter: chapter.value!,
      ...(anchor.value !== undefined ? { anchor: anchor.value } : {}),
      at: at.value!,
      body: body.value!,
    });
  });

  const replies: ReviewerReply[] = [];
  c.list(value, 'replies', '').forEach((raw, i) => {
    const path = `replies[${i}]`;
    if (!isObject(raw)) {
      c.add(
        path,
        `${path} must be an object with to, at and body`,
        'write { "to": "c-7f3a", "at": "2026-10-17T10:05", "body": "..." }',
      );
      return;
    }
    const to = c.text(raw, 'to', path, true, REPLY_TO);
    const at = c.text(raw, 'at', path, true, TIME);
    const body = c.text(raw, 'body', path, false);
    const status = c.oneOf(raw, 'status', path, REVIEWER_STATUSES, false);
    if (raw.body === undefined && raw.status === undefined) {
      c.add(
        `${path}.body`,
        `${path} says nothing`,
        'write what the reply says in body (only a reply that resolves may leave it out)',
      );
    } else if (raw.body === undefined && status.value === 'reopened') {
      c.add(`${path}.body`, `${path} reopens the comment without saying why`, 'write why it is not resolved in body');
    }
    if (to.value === undefined || at.value === undefined) return;
    if (body.value === undefined && status.value !== 'resolved') return;
    replies.push({
      to: to.value,
      at: at.value,
      ...(body.value !== undefined ? { body: body.value } : {}),
      ...(status.value !== undefined ? { status: status.value } : {}),
    });
  });

  if (c.count > 0 || !book || reviewer.value === undefined || saved.value === undefined) {
    return { ok: false, problems: c.problems };
  }
  return {
    ok: true,
    value: {
      format: REVIEWER_FORMAT,
      formatVersion: 1,
      book,
      ...(source.value !== undefined ? { source: source.value } : {}),
      ...(built.value !== undefined ? { built: built.value } : {}),
      reviewer: reviewer.value,
      saved: saved.value,
      comments,
      replies,
    },
  };
}

// Only the format's own members, in the format's order, whatever else the value carries.
function anchorOut(anchor: Anchor): Anchor {
  const out: { -readonly [K in keyof Anchor]: Anchor[K] } = {};
  for (const key of ['block', 'section', 'quote', 'before', 'after'] as const)
    if (anchor[key] !== undefined) out[key] = anchor[key];
  return out;
}

/** The text of a reviewer's file: its members in the format's order, two-space indented, one final line feed. */
export function writeReviewerFile(review: ReviewerFile): string {
  const { book, source } = review;
  const out = {
    format: REVIEWER_FORMAT,
    formatVersion: 1,
    book: {
      id: book.id,
      version: book.version,
      ...(book.title !== undefined ? { title: book.title } : {}),
      ...(book.language !== undefined ? { language: book.language } : {}),
    },
    ...(source !== undefined
      ? {
          source: {
            ...(source.commit !== undefined ? { commit: source.commit } : {}),
            uncommitted: source.uncommitted,
          },
        }
      : {}),
    ...(review.built !== undefined ? { built: review.built } : {}),
    reviewer: review.reviewer,
    saved: review.saved,
    comments: review.comments.map((cm) => ({
      id: cm.id,
      chapter: cm.chapter,
      ...(cm.anchor !== undefined ? { anchor: anchorOut(cm.anchor) } : {}),
      at: cm.at,
      body: cm.body,
    })),
    replies: review.replies.map((r) => ({
      to: r.to,
      at: r.at,
      ...(r.body !== undefined ? { body: r.body } : {}),
      ...(r.status !== undefined ? { status: r.status } : {}),
    })),
  };
  return `${JSON.stringify(out, null, 2)}\n`;
}

// Characters no file name on any desktop may hold, with the control characters.
const UNSAFE = /[\\/:*?"<>|\u0000-\u001f]+/g;
const clean = (text: string) => text.replace(UNSAFE, ' ').replace(/\s+/g, ' ').trim();

/** The proposed name of a reviewer's file, such as "Algebra review, Anna, 2026-10-17 10.05.fennreview". */
export function reviewerFileName(title: string, reviewer: string, saved: string): string {
  const when = saved.replace('T', ' ').replace(':', '.');
  return `${clean(title) || 'book'} review, ${clean(reviewer) || 'reviewer'}, ${when}.fennreview`;
}
