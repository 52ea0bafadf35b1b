// The editorial names, states and statuses that the review mode, the book source window and
// the editorial files share, defined once.

/** The book source file of chapter and section states and approvals. */
export const EDITORIAL_STATUS_FILE = 'editorial/status.yml';
/** The folder of the comment files, one per chapter. */
export const EDITORIAL_COMMENTS_FOLDER = 'editorial/comments';
/** The folder of the chapter outlines. */
export const EDITORIAL_OUTLINES_FOLDER = 'editorial/outlines';
/** The chapter id of comments on the book as a whole. */
export const BOOK_CHAPTER = '_book';

/** Editorial states of a chapter or section, from least to most finished. */
export const EDITORIAL_STATES = ['absent', 'planned', 'drafted', 'approved'] as const;
/** One editorial state. */
export type EditorialState = (typeof EDITORIAL_STATES)[number];

/** Comment thread statuses, in their order. */
export const THREAD_STATUSES = ['open', 'addressed', 'resolved', 'reopened'] as const;
/** One comment thread status. */
export type ThreadStatus = (typeof THREAD_STATUSES)[number];
/** The statuses a reviewer's reply may carry. */
export const REVIEWER_STATUSES = ['resolved', 'reopened'] as const;
/** The status of a reviewer's reply. */
export type ReviewerStatus = (typeof REVIEWER_STATUSES)[number];

/** Which threads a review copy carries. */
export const REVIEW_FILTERS = ['unresolved', 'all'] as const;
/** A review record's filter. */
export type ReviewFilter = (typeof REVIEW_FILTERS)[number];

/** Where a comment's anchor stood in the book when the review copy was built. */
export const COMMENT_PLACES = ['found', 'text-changed', 'orphaned', 'chapter'] as const;
/** One place of a comment. */
export type CommentPlace = (typeof COMMENT_PLACES)[number];

/** The reviewer's file format name. */
export const REVIEWER_FORMAT = 'fennreview';
/** The reviewer's file extension. */
export const REVIEWER_EXTENSION = '.fennreview';
/** The second extension the import accepts. */
export const REVIEWER_OTHER_EXTENSION = '.review';
/** The reviewer's file MIME type. */
export const REVIEWER_MIME = 'application/vnd.fennwold.review+json';
/** The review record's format name. */
export const RECORD_FORMAT = 'fenn-review-record';
/** The review record's place in a review copy. */
export const RECORD_PATH = 'review/record.json';

/** The book source file of one chapter's comments. */
export function commentsFile(chapter: string): string {
  return `${EDITORIAL_COMMENTS_FOLDER}/${chapter}.yml`;
}
