// A reviewer's file brought into the book: its new comments become threads of the chapters'
// comment files and its replies join their threads, nothing imported twice, what cannot be
// placed listed with its line, reason and fix, and the changed comment files saved as one version.
import { BOOK_CHAPTER, EDITORIAL_COMMENTS_FOLDER, type ThreadStatus } from '../editorial/names';
import { type ReviewerFile, readReviewerFile } from '../editorial/reviewer-file';
import { chapterKey } from '../reader/package/model';
import { anchorState } from '../source/anchors';
import { readEditorialBook } from './editorial-book';
import type { Thread, ThreadAnchor, ThreadReply } from './editorial-comments';
import type { EditorialContext } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import { newCommentId, placedThreads } from './editorial-ops';
import { type SavedVersion, type SyncState, saveAndSync } from './editorial-sync';
import { appendComment, appendReply } from './editorial-writers';

/** What an import did, for the dialog that reports it. */
export interface ImportResult {
  readonly file: string;
  readonly reviewer: string;
  readonly saved: string;
  readonly book: { readonly id: string; readonly version: string; readonly title?: string };
  readonly source?: string;
  readonly threads: { id: string; was?: string; chapter: string; where: string; place: string }[];
  readonly replies: { to: string; status?: ThreadStatus }[];
  already: number;
  readonly notPlaced: { what: string; line?: number; why: string; fix: string }[];
  readonly warnings: { message: string; fix: string }[];
  readonly version?: SavedVersion;
  readonly sync?: SyncState;
}

/** The 1-based line where each value of a JSON text starts, by its path ("" for the root). */
export function jsonLines(text: string): Map<string, number> {
  const lines = new Map<string, number>();
  let at = 0;
  let line = 1;
  const space = () => {
    while (at < text.length && /\s/.test(text[at])) {
      if (text[at] === '\n') line += 1;
      at += 1;
    }
  };
  const fail = () => {
    throw new SyntaxError('not JSON');
  };
  const string = (): string => {
    const start = at;
    at += 1;
    while (at < text.length && text[at] !== '"') at += text[at] === '\\' ? 2 : 1;
    if (at >= text.length) fail();
    at += 1;
    return JSON.parse(text.slice(start, at)) as string;
  };
  const value = (path: string): void => {
    space();
    lines.set(path, line);
    const c = text[at];
    if (c === '{') {
      at += 1;
      space();
      if (text[at] === '}') {
        at += 1;
        return;
      }
      for (;;) {
        space();
        if (text[at] !== '"') fail();
        const key = string();
        space();
        if (text[at] !== ':') fail();
        at += 1;
        value(path === '' ? key : `${path}.${key}`);
        space();
        if (text[at] === ',') at += 1;
        else if (text[at] === '}') {
          at += 1;
          return;
        } else fail();
      }
    } else if (c === '[') {
      at += 1;
      space();
      if (text[at] === ']') {
        at += 1;
        return;
      }
      for (let i = 0; ; i++) {
        value(`${path}[${i}]`);
        space();
        if (text[at] === ',') at += 1;
        else if (text[at] === ']') {
          at += 1;
          return;
        } else fail();
      }
    } else if (c === '"') string();
    else {
      const m = /^(?:true|false|null|-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?)/.exec(text.slice(at, at + 64));
      if (!m) fail();
      at += m![0].length;
    }
  };
  try {
    value('');
  } catch {
    // A text that stops being JSON keeps the paths read so far.
  }
  return lines;
}

/** A path's line, else its nearest ancestor's, else the root's. */
export function lineOfPath(map: ReadonlyMap<string, number>, path: string): number | undefined {
  let p = path;
  for (;;) {
    const hit = map.get(p);
    if (hit !== undefined) return hit;
    if (p === '') return undefined;
    const cut = Math.max(p.lastIndexOf('.'), p.lastIndexOf('['));
    p = cut < 0 ? '' : p.slice(0, cut);
  }
}

/** Reads a reviewer's file, refusing one that is not JSON or not a valid review. */
export function readReviewFile(name: string, text: string): { review: ReviewerFile; lines: Map<string, number> } {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (e) {
    throw new EditorialRefusal(
      `${name} is not a .fennreview file: it is not JSON (${e instanceof Error ? e.message : String(e)})`,
      'save the review again from the Fennwold app, and import that file',
      'request',
    );
  }
  const lines = jsonLines(text);
  const read = readReviewerFile(value);
  if (!read.ok) {
    const shown = read.problems.slice(0, 3).map((p) => {
      const line = lineOfPath(lines, p.at) ?? 1;
      return `${name}:${line} ${p.at === '' ? '' : `${p.at}: `}${p.message}`;
    });
    const more = read.problems.length > 3 ? `; and ${read.problems.length - 3} more` : '';
    throw new EditorialRefusal(
      `${name} cannot be imported: ${shown.join('; ')}${more}`,
      read.problems[0].fix,
      'request',
    );
  }
  return { review: read.value, lines };
}

/** Two texts alike once Unicode forms and runs of white space are made the same. */
const sameText = (a: string | undefined, b: string | undefined) =>
  (a ?? '').normalize('NFC').replace(/\s+/g, ' ').trim() === (b ?? '').normalize('NFC').replace(/\s+/g, ' ').trim();

const STARTS: Record<'resolved' | 'reopened', readonly ThreadStatus[]> = {
  resolved: ['open', 'addressed', 'reopened'],
  reopened: ['addressed', 'resolved'],
};

/** Imports a reviewer's file into the book. */
export async function importReview(
  context: EditorialContext,
  fileName: string,
  text: string,
  options: { reviewer?: string } = {},
): Promise<ImportResult> {
  const { review, lines } = readReviewFile(fileName, text);
  let loaded = await readEditorialBook(context);
  const bookId = loaded.book.manifest?.id;
  const reviewed = review.book.id.replace(/\.review$/, '');
  if (bookId === undefined || reviewed !== bookId)
    throw new EditorialRefusal(
      `${fileName} is a review of ${review.book.title ?? review.book.id} (${review.book.id}), and the book in ${context.dir} is ${bookId ?? 'not readable'}`,
      `import it into the book it reviews: fenn comments import <file> --book <that book's folder>`,
      'request',
    );
  const reviewer = options.reviewer?.trim() || review.reviewer;
  const result: ImportResult = {
    file: fileName,
    reviewer,
    saved: review.saved,
    book: {
      id: review.book.id,
      version: review.book.version,
      ...(review.book.title ? { title: review.book.title } : {}),
    },
    ...(review.source?.commit ? { source: review.source.commit } : {}),
    threads: [],
    replies: [],
    already: 0,
    notPlaced: [],
    warnings: [],
  };
  let placed = placedThreads(loaded);
  const known = new Set<string>([...(loaded.book.manifest?.approvers ?? [])]);
  for (const t of placed) {
    known.add(t.by);
    for (const r of t.replies) known.add(r.by);
  }
  if (!known.has(reviewer)) {
    const names = [...known].slice(0, 6);
    result.warnings.push({
      message: `${fileName}: the reviewer ${reviewer} is not one of the book's approvers and wrote no comment or reply in it before${names.length > 0 ? ` (it knows ${names.join(', ')})` : ''}`,
      fix: `if this is someone the book knows by another name, import the review under that name, so they can resolve their own comments: fenn comments import ${fileName} --reviewer "<name>"`,
    });
  }
  const chapterIds = new Set(loaded.model.chapters.map((c) => c.id));
  const used = new Set(placed.map((t) => t.id));
  const importedAs = new Map<string, string>();
  const pending = new Map<string, string>();
  const textOf = async (file: string) => pending.get(file) ?? (await context.fs.readText(file)) ?? '';

  for (const [i, comment] of review.comments.entries()) {
    const what = `comment ${comment.id}`;
    const line = lineOfPath(lines, `comments[${i}]`);
    const chapter = comment.chapter === BOOK_CHAPTER ? BOOK_CHAPTER : chapterKey(comment.chapter);
    const notPlaced = (why: string, fix: string) =>
      result.notPlaced.push({ what, ...(line !== undefined ? { line } : {}), why, fix });
    if (chapter !== BOOK_CHAPTER && !chapterIds.has(chapter)) {
      notPlaced(
        `the book has no chapter ${chapter}`,
        'add the comment by hand to the chapter it is about (fenn comments add), or rename its chapter in the review file',
      );
      continue;
    }
    if (chapter === BOOK_CHAPTER && comment.anchor) {
      notPlaced(
        'a comment on the whole book has no anchor',
        'pin it to a chapter in the review file ("chapter": "<chapter id>"), or leave out its anchor',
      );
      continue;
    }
    const there = placed.find(
      (t) => t.chapter === chapter && t.by === reviewer && t.at === comment.at && sameText(t.body, comment.body),
    );
    if (there) {
      importedAs.set(comment.id, there.id);
      result.already += 1;
      continue;
    }
    const id = used.has(comment.id) ? newCommentId(used) : comment.id;
    used.add(id);
    importedAs.set(comment.id, id);
    const thread: Omit<Thread, 'line'> = {
      id,
      ...(comment.anchor ? { anchor: { ...comment.anchor } as ThreadAnchor } : {}),
      by: reviewer,
      at: comment.at,
      status: 'open',
      body: comment.body.trim(),
      replies: [],
    };
    const file = `${EDITORIAL_COMMENTS_FOLDER}/${chapter}.yml`;
    pending.set(file, appendComment(await textOf(file), file, thread));
    const a = comment.anchor;
    const where =
      chapter === BOOK_CHAPTER
        ? 'the whole book'
        : `${chapter}, ${a?.block ? `block ${a.block}` : a?.section ? `section ${a.section}` : a?.quote ? 'words in the chapter' : 'the chapter'}`;
    const compiled = loaded.book.chapters.find((c) => chapterKey(c.file) === chapter);
    const source = loaded.files.chapters.find((c) => c.path === compiled?.file)?.content ?? '';
    const place = chapter === BOOK_CHAPTER ? 'chapter' : anchorState(compiled, source.split('\n').length, a).state;
    result.threads.push({ id, ...(id !== comment.id ? { was: comment.id } : {}), chapter, where, place });
  }
  const written = new Set<string>();
  if (pending.size > 0) {
    for (const [file, content] of pending) {
      await context.fs.writeText(file, content);
      written.add(file);
    }
    pending.clear();
    loaded = await readEditorialBook(context);
    placed = placedThreads(loaded);
  }
  // Replies see the threads as earlier replies of the same file left them.
  const live = new Map(
    placed.map((t) => [t.id, { thread: t, status: t.status, replies: [...t.replies] as ThreadReply[] }]),
  );
  for (const [i, reply] of review.replies.entries()) {
    const what = `reply ${i + 1} (to ${reply.to})`;
    const line = lineOfPath(lines, `replies[${i}]`);
    const notPlaced = (why: string, fix: string) =>
      result.notPlaced.push({ what, ...(line !== undefined ? { line } : {}), why, fix });
    const target = live.get(importedAs.get(reply.to) ?? reply.to) ?? live.get(reply.to);
    if (!target) {
      notPlaced(
        `the book has no comment ${reply.to}`,
        'the comment may have been removed since the review copy was built; add the reply as a new comment (fenn comments add) if it still applies',
      );
      continue;
    }
    const { thread } = target;
    if (
      target.replies.some(
        (r) => r.by === reviewer && r.at === reply.at && sameText(r.body, reply.body) && r.status === reply.status,
      )
    ) {
      result.already += 1;
      continue;
    }
    if (reply.status) {
      const verb = reply.status === 'resolved' ? 'resolve' : 'reopen';
      if (thread.by !== reviewer) {
        notPlaced(
          `only ${thread.by}, who raised comment ${thread.id}, ${verb}s it, and the review is by ${reviewer}`,
          `ask ${thread.by} to ${verb} it (fenn comments ${verb} ${thread.id})`,
        );
        continue;
      }
      if (!STARTS[reply.status].includes(target.status)) {
        notPlaced(
          `comment ${thread.id} is ${target.status} now, so it cannot be ${reply.status}`,
          reply.status === 'resolved'
            ? 'nothing to do: it is resolved already'
            : 'reply to it instead, or raise a new comment',
        );
        continue;
      }
    }
    const added: ThreadReply = {
      by: reviewer,
      at: reply.at,
      ...(reply.body?.trim() ? { body: reply.body.trim() } : {}),
      ...(reply.status ? { status: reply.status } : {}),
    };
    pending.set(thread.file, appendReply(await textOf(thread.file), thread.file, thread.id, added));
    target.replies.push(added);
    if (reply.status) target.status = reply.status;
    result.replies.push({ to: thread.id, ...(reply.status ? { status: reply.status } : {}) });
  }
  for (const [file, content] of pending) {
    await context.fs.writeText(file, content);
    written.add(file);
  }
  if (written.size === 0) return result;
  const n = result.threads.length;
  const m = result.replies.length;
  const saved = await saveAndSync(
    context,
    [...written].sort(),
    `Import the review by ${reviewer} of ${review.saved.slice(0, 10)}: ${n} ${n === 1 ? 'comment' : 'comments'}, ${m} ${m === 1 ? 'reply' : 'replies'}`,
  );
  return { ...result, ...saved };
}
