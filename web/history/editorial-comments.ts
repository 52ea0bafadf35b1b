// editorial/comments/<chapter>.yml read into comment threads with their replies. Every problem
// is one finding at its line; a thread with a problem is left out and the rest read.
import { type Pair, isMap, isSeq } from 'yaml';
import { THREAD_STATUSES, type ThreadStatus } from '../editorial/names';
import { COMMENT_ID } from '../editorial/problems';
import { nearestName } from '../source/split';
import { type Diagnostic, diagnostic } from './diagnostic';
import {
  EDITORIAL_COMMIT,
  EDITORIAL_TIME,
  EntryProblem,
  type EditorialYaml,
  isEmptyValue,
  readEditorialYaml,
  scalarText,
} from './editorial-yaml';

/** Where a comment is pinned: a block or a section, and the quoted words with their context. */
export interface ThreadAnchor {
  readonly block?: string;
  readonly section?: string;
  readonly quote?: string;
  readonly before?: string;
  readonly after?: string;
}

/** One reply of a thread; `status` is the status it set, `commit` the version that addressed it. */
export interface ThreadReply {
  readonly by: string;
  readonly at: string;
  readonly body?: string;
  readonly status?: ThreadStatus;
  readonly commit?: string;
}

/** One comment thread of a chapter. */
export interface Thread {
  readonly id: string;
  readonly anchor?: ThreadAnchor;
  readonly by: string;
  readonly at: string;
  readonly status: ThreadStatus;
  readonly body: string;
  readonly replies: readonly ThreadReply[];
  readonly line?: number;
}

/** What reading a comment file gives: the threads (none when it could not be read) and the findings. */
export interface CommentFileRead {
  readonly threads?: readonly Thread[];
  readonly diagnostics: readonly Diagnostic[];
}

const RULE = 'comment-file';
const EXAMPLE =
  '- id: c-7f3a\n  anchor: { block: ex-one, quote: "the words" }\n  by: Your Name\n  at: 2026-10-16T21:50\n' +
  '  status: open\n  body: What a reader would stumble on.';
const COMMENT_KEYS = ['id', 'anchor', 'by', 'at', 'status', 'body', 'replies'];
const ANCHOR_KEYS = ['block', 'section', 'quote', 'before', 'after'] as const;
const REPLY_KEYS = ['by', 'at', 'body', 'status', 'commit'];

const keyText = (pair: Pair): string => scalarText(pair.key)?.trim() ?? '';
const trimmed = (node: unknown): string => scalarText(node)?.trim() ?? '';

/** A status word, or the finding about it. */
function readStatus(node: unknown, who: string, line: number | undefined): ThreadStatus {
  const text = trimmed(node).toLowerCase();
  if ((THREAD_STATUSES as readonly string[]).includes(text)) return text as ThreadStatus;
  const near = nearestName(text, THREAD_STATUSES);
  throw new EntryProblem(
    `${who} has the status "${trimmed(node)}", which is not one`,
    `${near ? `did you mean "${near}"? ` : ''}a comment is open, addressed, resolved or reopened`,
    line,
  );
}

function onlyKeys(
  map: { items: Pair[] },
  keys: readonly string[],
  message: (key: string) => string,
  fix: string,
  file: EditorialYaml,
  line?: number,
) {
  for (const pair of map.items) {
    const key = keyText(pair);
    if (!keys.includes(key)) throw new EntryProblem(message(key), fix, file.lineOf(pair.key) ?? line);
  }
}

function readAnchor(node: unknown, c: string, file: EditorialYaml, line: number | undefined): ThreadAnchor {
  const at = file.lineOf(node) ?? line;
  if (!isMap(node)) {
    throw new EntryProblem(
      `the anchor of ${c} must be a map`,
      'write anchor: { block: ex-one, quote: "the words" }, or anchor: { section: my-section }',
      at,
    );
  }
  onlyKeys(
    node,
    ANCHOR_KEYS,
    (key) => `the anchor of ${c} has "${key}", which it does not take`,
    'an anchor takes block or section, and quote, before and after',
    file,
    at,
  );
  const anchor: Record<string, string> = {};
  for (const pair of node.items) {
    const key = keyText(pair);
    const text = key === 'block' || key === 'section' ? trimmed(pair.value) : (scalarText(pair.value) ?? '');
    if (text === '' || (key !== 'block' && key !== 'section' && text.trim() === '')) {
      throw new EntryProblem(`the ${key} of ${c}'s anchor is empty`, `give it a value, or remove ${key}:`, at);
    }
    anchor[key] = text;
  }
  if (anchor.block !== undefined && anchor.section !== undefined) {
    throw new EntryProblem(
      `the anchor of ${c} names both a block and a section`,
      'keep the one the comment is about: a block id, or a section label',
      at,
    );
  }
  if (anchor.quote === undefined && (anchor.before !== undefined || anchor.after !== undefined)) {
    throw new EntryProblem(
      `the anchor of ${c} has context around no quote`,
      'add quote: with the words the comment is about, or remove before: and after:',
      at,
    );
  }
  return anchor;
}

function readReply(node: unknown, r: string, file: EditorialYaml, line: number | undefined): ThreadReply {
  const at = file.lineOf(node) ?? line;
  if (!isMap(node)) {
    throw new EntryProblem(
      `${r} must be a map with by, at and body`,
      'write - { by: Your Name, at: 2026-10-16T22:20, body: What changed. }',
      at,
    );
  }
  onlyKeys(
    node,
    REPLY_KEYS,
    (key) => `${r} has "${key}", which a reply does not take`,
    'a reply takes by, at, body, status and commit',
    file,
    at,
  );
  const by = trimmed(node.get('by', true));
  if (by === '') throw new EntryProblem(`${r} does not say who wrote it (by:)`, 'add by: Your Name', at);
  const when = trimmed(node.get('at', true));
  if (!EDITORIAL_TIME.test(when)) {
    throw new EntryProblem(
      `${r} needs its time as YYYY-MM-DDTHH:MM in at:${when === '' ? '' : `, found "${when}"`}`,
      'write at: 2026-10-16T22:20',
      at,
    );
  }
  const statusNode = node.get('status', true);
  const status = isEmptyValue(statusNode) ? undefined : readStatus(statusNode, r, at);
  const body = trimmed(node.get('body', true));
  if (body === '' && status !== 'resolved') {
    throw new EntryProblem(`${r} says nothing (body:)`, 'write what the reply says in body:', at);
  }
  const commitNode = node.get('commit', true);
  let commit: string | undefined;
  if (!isEmptyValue(commitNode)) {
    const text = trimmed(commitNode);
    if (!EDITORIAL_COMMIT.test(text)) {
      throw new EntryProblem(
        `${r} names the commit "${text}", which is not a commit`,
        'write the commit as 7 to 40 hexadecimal digits, as git log shows it',
        at,
      );
    }
    commit = text.toLowerCase();
  }
  return {
    by,
    at: when,
    ...(body !== '' ? { body } : {}),
    ...(status ? { status } : {}),
    ...(commit ? { commit } : {}),
  };
}

function readThread(node: unknown, n: number, file: EditorialYaml): Thread {
  const line = file.lineOf(node);
  if (!isMap(node)) {
    throw new EntryProblem(`comment ${n} must be a map with id, by, at, status and body`, `write ${EXAMPLE}`, line);
  }
  const id = trimmed(node.get('id', true));
  const c = id === '' ? `comment ${n}` : `comment ${id}`;
  onlyKeys(
    node,
    COMMENT_KEYS,
    (key) => `${c} has "${key}", which a comment does not take`,
    'a comment takes id, anchor, by, at, status, body and replies',
    file,
    line,
  );
  if (!COMMENT_ID.pattern.test(id)) {
    throw new EntryProblem(
      `${c} needs an id such as c-7f3a${id === '' ? '' : `, not "${id}"`}`,
      'give it an id of c- and letters or digits, unique in the book; fenn comments add makes one',
      line,
    );
  }
  const anchorNode = node.get('anchor', true);
  const anchor = isEmptyValue(anchorNode) ? undefined : readAnchor(anchorNode, c, file, line);
  const by = trimmed(node.get('by', true));
  if (by === '') throw new EntryProblem(`${c} does not say who raised it (by:)`, 'add by: Your Name', line);
  const at = trimmed(node.get('at', true));
  if (!EDITORIAL_TIME.test(at)) {
    throw new EntryProblem(
      `${c} needs its time as YYYY-MM-DDTHH:MM in at:${at === '' ? '' : `, found "${at}"`}`,
      'write at: 2026-10-16T21:50',
      line,
    );
  }
  const body = trimmed(node.get('body', true));
  if (body === '') throw new EntryProblem(`${c} says nothing (body:)`, 'write the comment in body:', line);
  const statusNode = node.get('status', true);
  if (isEmptyValue(statusNode)) {
    throw new EntryProblem(`${c} has no status`, 'add status: open (or addressed, resolved, reopened)', line);
  }
  const status = readStatus(statusNode, c, line);
  const repliesNode = node.get('replies', true);
  const replies: ThreadReply[] = [];
  if (!isEmptyValue(repliesNode)) {
    if (!isSeq(repliesNode)) {
      throw new EntryProblem(
        `the replies of ${c} must be a list`,
        'write replies:\n    - { by: Your Name, at: 2026-10-16T22:20, body: What changed. }',
        file.lineOf(repliesNode) ?? line,
      );
    }
    repliesNode.items.forEach((item, i) => replies.push(readReply(item, `reply ${i + 1} of ${c}`, file, line)));
  }
  return {
    id,
    ...(anchor ? { anchor } : {}),
    by,
    at,
    status,
    body,
    replies,
    ...(line !== undefined ? { line } : {}),
  };
}

/** Reads one comment file into threads and findings (rules "comment-file" and "comment-id-duplicate"). */
export function readCommentFile(input: { path: string; content: string }): CommentFileRead {
  const diagnostics: Diagnostic[] = [];
  const { path } = input;
  const report = (rule: string, message: string, fix: string, line?: number) =>
    diagnostics.push(
      diagnostic({ severity: 'error', rule, file: path, message, ...(line !== undefined ? { line } : {}), fix }),
    );
  const file = readEditorialYaml(path, input.content, RULE, diagnostics);
  if (!file) return { diagnostics };
  const root = file.doc.contents;
  if (isEmptyValue(root)) return { threads: [], diagnostics };
  if (!isSeq(root)) {
    report(RULE, `${path} must be a list of comments`, `write ${EXAMPLE}`, file.lineOf(root));
    return { diagnostics };
  }
  const threads: Thread[] = [];
  root.items.forEach((item, i) => {
    let thread: Thread;
    try {
      thread = readThread(item, i + 1, file);
    } catch (problem) {
      if (!(problem instanceof EntryProblem)) throw problem;
      report(RULE, problem.message, problem.fix, problem.line ?? file.lineOf(item));
      return;
    }
    const first = threads.find((t) => t.id === thread.id);
    if (first) {
      report(
        'comment-id-duplicate',
        `two comments in ${path} have the id ${thread.id}`,
        `give one of them another id; the other is at line ${first.line ?? '?'}`,
        thread.line,
      );
      return;
    }
    threads.push(thread);
  });
  return { threads, diagnostics };
}

/** The threads counted by status. */
export function countStatuses(threads: readonly Thread[]): Record<ThreadStatus, number> {
  const counts: Record<ThreadStatus, number> = { open: 0, addressed: 0, resolved: 0, reopened: 0 };
  for (const thread of threads) counts[thread.status] += 1;
  return counts;
}
