// The reviewer's file a sitting saves: every comment and reply of the draft, saved before or
// not, under the record's book and the reviewer's name. Saving again writes everything again;
// the author's import takes a repeated file as nothing new.
import type { ReviewRecord } from '../editorial/record';
import { reviewerFileName, writeReviewerFile, type ReviewerFile } from '../editorial/reviewer-file';
import type { Draft } from './draft';

/** A reviewer's file ready to save: its proposed name and its text. */
export interface ReviewFileOut {
  readonly name: string;
  readonly text: string;
}

/** The reviewer's file of a draft, saved at the local time `saved` ("YYYY-MM-DDTHH:MM"). */
export function reviewFileOf(record: ReviewRecord, draft: Draft, reviewer: string, saved: string): ReviewFileOut {
  const { id, version, title, language } = record.book;
  const file: ReviewerFile = {
    format: 'fennreview',
    formatVersion: 1,
    book: { id, version, title, language },
    ...(record.source ? { source: record.source } : {}),
    built: record.built,
    reviewer,
    saved,
    comments: draft.comments.map((c) => ({
      id: c.id,
      chapter: c.chapter,
      ...(c.anchor ? { anchor: c.anchor } : {}),
      at: c.at,
      body: c.body,
    })),
    replies: draft.replies.map((r) => ({
      to: r.to,
      at: r.at,
      ...(r.body !== undefined ? { body: r.body } : {}),
      ...(r.status !== undefined ? { status: r.status } : {}),
    })),
  };
  return { name: reviewerFileName(title, reviewer, saved), text: writeReviewerFile(file) };
}
