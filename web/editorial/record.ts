// The review record a review copy carries: what is under review (chapters with their
// editorial states, the open comment threads and where each quote was found), read and
// normalised with every defect reported.
import {
  COMMENT_PLACES,
  EDITORIAL_STATES,
  RECORD_FORMAT,
  REVIEW_FILTERS,
  THREAD_STATUSES,
  type CommentPlace,
  type EditorialState,
  type ReviewFilter,
  type ThreadStatus,
} from './names';
import {
  Checks,
  COMMENT_ID,
  COMMIT,
  DAY,
  TIME,
  isObject,
  type Anchor,
  type JsonObject,
  type ReadResult,
  type ReviewSource,
} from './problems';

/** The book a review copy was built from. */
export interface RecordBook {
  readonly id: string;
  readonly title: string;
  readonly version: string;
  readonly language: string;
}

/** A section of a chapter under review. */
export interface RecordSection {
  readonly label: string;
  readonly title: string;
  readonly state: EditorialState;
  readonly changed?: true;
}

/** A chapter under review. */
export interface RecordChapter {
  readonly id: string;
  readonly title: string;
  readonly number?: number;
  readonly front?: true;
  readonly state: EditorialState;
  readonly changed?: true;
  readonly thesis?: string;
  readonly text: boolean;
  readonly sections: readonly RecordSection[];
}

/** A reply in one of the book's threads. */
export interface RecordReply {
  readonly by: string;
  readonly at: string;
  readonly body?: string;
  readonly status?: ThreadStatus;
  readonly commit?: string;
}

/** One of the book's comment threads. */
export interface RecordComment {
  readonly id: string;
  readonly chapter: string;
  readonly anchor?: Anchor;
  readonly by: string;
  readonly at: string;
  readonly status: ThreadStatus;
  readonly body: string;
  readonly replies: readonly RecordReply[];
  readonly place: CommentPlace;
}

/** A review record as read: texts trimmed, members in a fixed order. */
export interface ReviewRecord {
  readonly format: typeof RECORD_FORMAT;
  readonly formatVersion: 1;
  readonly book: RecordBook;
  readonly source?: ReviewSource;
  readonly built: string;
  readonly filter: ReviewFilter;
  readonly approvers?: readonly string[];
  readonly chapters: readonly RecordChapter[];
  readonly comments: readonly RecordComment[];
}

const REBUILD = 'build the review copy again';

function readSection(c: Checks, raw: unknown, path: string): RecordSection | undefined {
  if (!isObject(raw)) {
    c.add(path, `${path} must be an object`, REBUILD);
    return undefined;
  }
  const label = c.text(raw, 'label', path, true);
  const state = c.oneOf(raw, 'state', path, EDITORIAL_STATES, true);
  const changed = c.flag(raw, 'changed', path, false);
  if (label.value === undefined || state.value === undefined) return undefined;
  return {
    label: label.value,
    title: typeof raw.title === 'string' ? raw.title : '',
    state: state.value,
    ...(changed.value ? { changed: true as const } : {}),
  };
}

function readChapter(c: Checks, raw: unknown, path: string): RecordChapter | undefined {
  if (!isObject(raw)) {
    c.add(path, `${path} must be an object`, REBUILD);
    return undefined;
  }
  const id = c.text(raw, 'id', path, true);
  const title = c.text(raw, 'title', path, true);
  let number: number | undefined;
  if (raw.number !== undefined) {
    if (typeof raw.number === 'number' && Number.isSafeInteger(raw.number) && raw.number >= 1) number = raw.number;
    else c.add(`${path}.number`, `${path}.number must be a whole number from 1 up`, REBUILD);
  }
  const front = c.flag(raw, 'front', path, false);
  const state = c.oneOf(raw, 'state', path, EDITORIAL_STATES, true);
  const changed = c.flag(raw, 'changed', path, false);
  const thesis = c.text(raw, 'thesis', path, false);
  const text = c.flag(raw, 'text', path, false);
  const sections = c
    .list(raw, 'sections', path)
    .map((s, i) => readSection(c, s, `${path}.sections[${i}]`))
    .filter((s): s is RecordSection => s !== undefined);
  if (id.value === undefined || title.value === undefined || state.value === undefined) return undefined;
  return {
    id: id.value,
    title: title.value,
    ...(number !== undefined ? { number } : {}),
    ...(front.value ? { front: true as const } : {}),
    state: state.value,
    ...(changed.value ? { changed: true as const } : {}),
    ...(thesis.value !== undefined ? { thesis: thesis.value } : {}),
    text: text.value,
    sections,
  };
}

function readReply(c: Checks, raw: unknown, path: string): RecordReply | undefined {
  if (!isObject(raw)) {
    c.add(
      path,
      `${path} must be an object with by, at and body`,
      'write { "by": "Name", "at": "2026-10-16T22:20", "body": "..." }',
    );
    return undefined;
  }
  const by = c.text(raw, 'by', path, true);
  const at = c.text(raw, 'at', path, true, TIME);
  const body = c.text(raw, 'body', path, false);
  const status = c.oneOf(raw, 'status', path, THREAD_STATUSES, false);
  const commit = c.text(raw, 'commit', path, false, COMMIT);
  if (by.value === undefined || at.value === undefined) return undefined;
  return {
    by: by.value,
    at: at.value,
    ...(body.value !== undefined ? { body: body.value } : {}),
    ...(status.value !== undefined ? { status: status.value } : {}),
    ...(commit.value !== undefined ? { commit: commit.value } : {}),
  };
}

function readComment(c: Checks, raw: unknown, path: string): RecordComment | undefined {
  if (!isObject(raw)) {
    c.add(path, `${path} must be an object`, REBUILD);
    return undefined;
  }
  const before = c.count;
  const id = c.text(raw, 'id', path, true, COMMENT_ID);
  const chapter = c.text(raw, 'chapter', path, true);
  const anchor = c.anchor(raw, 'anchor', path);
  const by = c.text(raw, 'by', path, true);
  const at = c.text(raw, 'at', path, true, TIME);
  const status = c.oneOf(raw, 'status', path, THREAD_STATUSES, true);
  const body = c.text(raw, 'body', path, true);
  const replies = c
    .list(raw, 'replies', path)
    .map((r, i) => readReply(c, r, `${path}.replies[${i}]`))
    .filter((r): r is RecordReply => r !== undefined);
  const place = c.oneOf(raw, 'place', path, COMMENT_PLACES, true);
  if (c.count > before) return undefined;
  return {
    id: id.value!,
    chapter: chapter.value!,
    ...(anchor.value !== undefined ? { anchor: anchor.value } : {}),
    by: by.value!,
    at: at.value!,
    status: status.value!,
    body: body.value!,
    replies,
    place: place.value!,
  };
}

/** Reads a parsed `review/record.json`: the normalised record, or every problem with its place and fix. */
export function readReviewRecord(value: unknown): ReadResult<ReviewRecord> {
  if (!isObject(value)) {
    return {
      ok: false,
      problems: [
        {
          at: '',
          message: 'the review record is not a JSON object',
          fix: 'build the review copy again with fenn build --review',
        },
      ],
    };
  }
  const c = new Checks();
  const format = c.format(value, RECORD_FORMAT, 'a review record', 'open a review record');
  if (format) return { ok: false, problems: [format] };

  let book: RecordBook | undefined;
  if (!isObject(value.book)) {
    c.add(
      'book',
      'the review record names no book',
      'write "book": { "id": ..., "title": ..., "version": ..., "language": ... }',
    );
  } else {
    const [id, title, version, language] = (['id', 'title', 'version', 'language'] as const).map(
      (k) => c.text(value.book as JsonObject, k, 'book', true).value,
    );
    if (id !== undefined && title !== undefined && version !== undefined && language !== undefined)
      book = { id, title, version, language };
  }
  const built = c.text(value, 'built', '', true, DAY);
  const filter = c.oneOf(value, 'filter', '', REVIEW_FILTERS, true);
  const source = c.source(value);

  let approvers: string[] | undefined;
  if (value.approvers !== undefined) {
    approvers = [];
    c.list(value, 'approvers', '').forEach((name, i) => {
      if (typeof name === 'string' && name.trim() !== '') approvers!.push(name.trim());
      else c.add(`approvers[${i}]`, `approvers[${i}] must be a name`, REBUILD);
    });
  }
  const chapters = c
    .list(value, 'chapters', '')
    .map((ch, i) => readChapter(c, ch, `chapters[${i}]`))
    .filter((ch): ch is RecordChapter => ch !== undefined);
  const comments = c
    .list(value, 'comments', '')
    .map((cm, i) => readComment(c, cm, `comments[${i}]`))
    .filter((cm): cm is RecordComment => cm !== undefined);

  if (c.count > 0 || !book || built.value === undefined || filter.value === undefined) {
    return { ok: false, problems: c.problems };
  }
  return {
    ok: true,
    value: {
      format: RECORD_FORMAT,
      formatVersion: 1,
      book,
      ...(source.value !== undefined ? { source: source.value } : {}),
      built: built.value,
      filter: filter.value,
      ...(approvers !== undefined ? { approvers } : {}),
      chapters,
      comments,
    },
  };
}

/** The people of a record: approvers, then each comment's author and its repliers, each once, in order of first appearance. */
export function reviewPeople(record: ReviewRecord): string[] {
  const names = [
    ...(record.approvers ?? []),
    ...record.comments.flatMap((comment) => [comment.by, ...comment.replies.map((reply) => reply.by)]),
  ];
  return [...new Set(names.map((name) => name.trim()).filter((name) => name !== ''))];
}
