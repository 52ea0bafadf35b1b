// The acts of the editorial workflow: who you are, a chapter's or section's state and its
// approval, a new comment, and a reply that may address, resolve or reopen one. Each act checks
// who may do it and in which state before it writes anything, writes the editorial files, and
// saves the change at once as a version with a message of its own.
import { BOOK_CHAPTER, EDITORIAL_COMMENTS_FOLDER, EDITORIAL_STATUS_FILE } from '../editorial/names';
import type { EditorialState, ThreadStatus } from '../editorial/names';
import { chapterKey, reprintRule } from '../reader/package/model';
import { anchorState } from '../source/anchors';
import { blockIds, labelledSections } from '../source/sections';
import { runChecks } from './check-runner';
import { chapterIdOf, chapterNameProblem, findChapter, readEditorialBook, type EditorialBook } from './editorial-book';
import type { Thread, ThreadAnchor, ThreadReply } from './editorial-comments';
import { type EditorialContext, IDENTITY_HINT, nowOf } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import type { ChapterRow } from './editorial-state';
import {
  type SavedVersion,
  type SyncState,
  saveAndSync,
  saveEditorialVersion,
  shortOf,
  shortText,
  syncAfterSave,
} from './editorial-sync';
import { versioningOf } from './editorial-record';
import { appendComment, appendReply, setChapterStatus, setSectionStatus } from './editorial-writers';
import { isChildAudience, styleCheck } from './style';

/** A thread with where it stands in the book today. */
export interface PlacedThread extends Thread {
  readonly chapter: string;
  readonly file: string;
  readonly place: 'chapter' | 'found' | 'text-changed' | 'orphaned';
  readonly placeLine?: number;
}

/** What a state change answers. */
export interface StatusResult {
  readonly message: string;
  readonly commit?: string;
  readonly leftOpen?: number;
  readonly version?: SavedVersion;
  readonly sync?: SyncState;
}

/** What a comment act answers: the thread after it, and the version that recorded it. */
export type ThreadResult = PlacedThread & { readonly version?: SavedVersion; readonly sync?: SyncState };

const two = (n: number) => String(n).padStart(2, '0');
/** A local date, YYYY-MM-DD, as approvals carry it. */
export const editorialDate = (d: Date): string => `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}`;
/** A local time, YYYY-MM-DDTHH:MM, as comments and replies carry it. */
export const editorialTime = (d: Date): string => `${editorialDate(d)}T${two(d.getHours())}:${two(d.getMinutes())}`;

/** Git's name and e-mail for the book's repository, or nothing. */
export async function identity(context: EditorialContext): Promise<{ name: string; email: string } | undefined> {
  if (!context.git) return undefined;
  return (await context.git.identity(context.dir)) ?? undefined;
}

const EMAIL = /^[^\s<>@]+@[^\s<>@]+$/;

/** Keeps the author's name and e-mail in the book's own repository configuration. */
export async function setIdentity(
  context: EditorialContext,
  name: string,
  email: string,
): Promise<{ message: string }> {
  const who = name.trim();
  const address = email.trim();
  if (who === '' || /[<>\n]/.test(who))
    throw new EditorialRefusal(
      'a name is needed, without < > or a line break',
      'write your name as your comments and approvals should carry it',
      'request',
    );
  if (!EMAIL.test(address))
    throw new EditorialRefusal(
      `"${address}" is not an email`,
      'write an email address, such as ada@example.org',
      'request',
    );
  const { git } = context;
  if (!git || (await versioningOf(context.dir, git)).kind !== 'versioned')
    throw new EditorialRefusal(
      'the book is not in a git repository, so there is no repository to keep your name in',
      "start its history first (fenn init, or Start its history in the app's editor)",
      'state',
    );
  await git.setIdentity(context.dir, { name: who, email: address });
  return {
    message: `You are ${who} <${address}> in this book's repository (its .git/config): your other repositories keep their own.`,
  };
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;
const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

/** The approvers book.yml names. */
const approversOf = (book: EditorialBook): readonly string[] => book.book.manifest?.approvers ?? [];

/** Sets the state of a chapter or labelled section, approving it when the state is approved. */
export async function setStatus(
  context: EditorialContext,
  chapter: string,
  label: string | undefined,
  state: EditorialState,
  options: { thesis?: string; title?: string; leaveOpen?: boolean } = {},
): Promise<StatusResult> {
  const loaded = await readEditorialBook(context);
  const { model, record } = loaded;
  const id = chapterIdOf(chapter);
  let row: ChapterRow;
  let planned = false;
  if (!model.chapters.some((c) => c.id === id) && label === undefined && (state === 'absent' || state === 'planned')) {
    const problem = chapterNameProblem(id);
    if (problem)
      throw new EditorialRefusal(
        `"${id}" cannot name a chapter: ${problem}`,
        'a chapter id is its file name without .md (chapters/<id>.md), such as 13-new-chapter',
        'request',
      );
    planned = true;
    row = {
      id,
      title: id,
      front: false,
      state: 'absent',
      listed: false,
      ...(record.outlines.has(id) ? { outline: `editorial/outlines/${id}.md` } : {}),
      unsaved: false,
      sections: [],
      unlabelled: [],
      comments: { open: 0, addressed: 0, resolved: 0, reopened: 0 },
    };
  } else row = findChapter(model, chapter);

  let section = undefined as ChapterRow['sections'][number] | undefined;
  if (label !== undefined) {
    section = row.sections.find((s) => s.label.toLowerCase() === label.trim().toLowerCase());
    if (!section) {
      const labels = row.sections.map((s) => s.label);
      throw new EditorialRefusal(
        `${row.id} has no labelled section ${label.trim()}`,
        labels.length > 0
          ? `its labelled sections are ${labels.join(', ')}`
          : `put (${label.trim()})= on its own line right before the section's heading`,
        'request',
      );
    }
  }
  const what = section ? `section ${section.label} of ${row.id}` : row.id;
  const approvers = approversOf(loaded);
  const you = await identity(context);
  const isApprover = you !== undefined && approvers.includes(you.name);
  const current = section ? section.state : row.state;
  if (current === 'approved' && state !== 'approved' && !isApprover)
    throw new EditorialRefusal(
      `${what} is approved, and only an approver changes an approved ${section ? 'section' : 'chapter'}'s state`,
      approvers.length > 0
        ? `ask ${approvers.join(' or ')} to look again: they approve it again or set it back to drafted`
        : "name the book's approvers in book.yml (approvers:)",
      'permission',
    );
  if (!section) {
    if (state === 'absent' && row.file !== undefined)
      throw new EditorialRefusal(
        `${row.id} has text (${row.file}), so it is not absent`,
        'set it to planned while it is being written, or drafted once it passes its checks',
        'state',
      );
    if (state === 'planned' && !options.thesis?.trim() && row.thesis === undefined && row.outline === undefined)
      throw new EditorialRefusal(
        `${row.id} needs a thesis or an outline to be planned`,
        `give it one: fenn status ${row.id} planned --thesis "What the chapter is for." (or write editorial/outlines/${row.id}.md)`,
        'state',
      );
    const recordedTitle = record.status?.find((c) => c.id === row.id)?.title;
    if (
      (state === 'absent' || state === 'planned') &&
      row.file === undefined &&
      !options.title?.trim() &&
      recordedTitle === undefined
    )
      throw new EditorialRefusal(
        `${row.id} has no file yet, so it needs a title`,
        `give it one: fenn status ${row.id} ${state} --title "The chapter's title"`,
        'state',
      );
  }
  if (state === 'drafted' || state === 'approved') {
    if (row.file === undefined)
      throw new EditorialRefusal(
        `${row.id} has no file yet (chapters/${row.id}.md), so it cannot be ${state}`,
        'write the chapter first; until then it is planned',
        'state',
      );
    await refuseFindings(context, loaded, row, section, what, state);
  }
  let approval: { by: string; at: string; commit: string } | undefined;
  let leftOpen: number | undefined;
  let headFull: string | undefined;
  if (state === 'approved') {
    if (!you)
      throw new EditorialRefusal(
        'git has no name for you, so the approval could not say who approved',
        `${IDENTITY_HINT}, then approve again`,
        'permission',
      );
    if (!isApprover)
      throw new EditorialRefusal(
        `only an approver approves, and ${you.name} is not one: book.yml names ${approvers.length > 0 ? approvers.join(', ') : 'no approvers'}`,
        approvers.length > 0
          ? `ask ${approvers.join(' or ')} to approve it; you can still set it to drafted`
          : `name the book's approvers in book.yml (approvers: [${you.name}])`,
        'permission',
      );
    const versioning = await versioningOf(context.dir, context.git);
    if (versioning.kind !== 'versioned' || !context.git)
      throw new EditorialRefusal(
        'approvals need git: an approval records the commit holding the text that was approved',
        versioning.kind === 'no-git'
          ? 'install git, then run fenn init in the book folder'
          : 'run fenn init in the book folder, then fenn save "First version"',
        'state',
      );
    headFull = await context.git.head(context.dir);
    if (headFull === undefined || (await context.git.changes(context.dir, [row.file!])).length > 0)
      throw new EditorialRefusal(
        `${row.file} has changes that are not saved as a version, and an approval is of a saved version`,
        'save a version first (fenn save "message", or Save a version in fenn edit), then approve',
        'state',
      );
    const open =
      record.comments
        .get(row.id)
        ?.threads.filter((t) => t.status !== 'resolved')
        .filter((t) => !section || t.anchor?.section?.toLowerCase() === section.label.toLowerCase()) ?? [];
    if (open.length > 0 && !options.leaveOpen)
      throw new EditorialRefusal(
        `${what} has ${plural(open.length, 'comment', 'comments')} not resolved: ${open.map((t) => `${t.id} (${t.status})`).join(', ')}`,
        'resolve them first, or approve with --leave-open to leave them open on purpose',
        'state',
      );
    if (open.length > 0) leftOpen = open.length;
    // The commit that holds the approved text: the newest that changed the chapter's file, so
    // approving the same text again records the same approval.
    const holding = (await context.git.log(context.dir, row.file!, { limit: 1 }))[0];
    approval = { by: you.name, at: editorialDate(nowOf(context)), commit: holding?.short ?? headFull.slice(0, 7) };
  }
  const text = (await context.fs.readText(EDITORIAL_STATUS_FILE)) ?? '';
  const changes = {
    state,
    approved: approval ?? null,
    ...(options.thesis?.trim() ? { thesis: options.thesis.trim() } : {}),
    ...(options.title?.trim() ? { title: options.title.trim() } : {}),
  };
  const next = section
    ? setSectionStatus(text, row.id, section.label, { state, ...(approval ? { approved: approval } : {}) })
    : setChapterStatus(text, row.id, changes);
  await context.fs.writeText(EDITORIAL_STATUS_FILE, next);
  if (approval) {
    const target = section ? `${row.id}#${section.label}` : row.id;
    const version = await saveEditorialVersion(
      context,
      [EDITORIAL_STATUS_FILE],
      `Approve ${what}\n\nFenn-Approved: ${target}\nFenn-Approved-Version: ${headFull}`,
    );
    if (!version)
      throw new EditorialRefusal(
        `${what} was approved already at ${approval.commit}, so there was nothing to record`,
        'nothing to do',
        'state',
      );
    const sync = await syncAfterSave(context);
    return {
      message: `Approved ${what} at ${approval.commit}, recorded in commit ${version.short}.`,
      commit: approval.commit,
      ...(leftOpen !== undefined ? { leftOpen } : {}),
      version,
      ...(sync ? { sync } : {}),
    };
  }
  const saved = await saveAndSync(
    context,
    [EDITORIAL_STATUS_FILE],
    planned ? `Plan ${row.id}, ${state}` : `${upperFirst(what)} is ${state}`,
  );
  const message = planned
    ? `${row.id} is on the plan, ${state}, with no file yet (chapters/${row.id}.md).`
    : `${upperFirst(what)} is ${state}${current !== state ? ` (was ${current})` : ''}.`;
  return { message, ...saved };
}

/** Refuses a drafted or approved state while the chapter (or section) has check or style errors. */
async function refuseFindings(
  context: EditorialContext,
  loaded: EditorialBook,
  row: ChapterRow,
  section: ChapterRow['sections'][number] | undefined,
  what: string,
  state: EditorialState,
): Promise<void> {
  const file = row.file!;
  const inSection = (line: number | undefined) =>
    !section || (line !== undefined && line >= section.line && line <= (sectionEnd(loaded, row, section) ?? line));
  const checked = await runChecks(context.dir, {
    fs: context.fs,
    only: [file],
    git: false,
    python: false,
    selfTests: false,
  });
  const errors = checked.diagnostics.filter((d) => d.severity === 'error' && d.file === file && inSection(d.line));
  if (errors.length > 0)
    throw new EditorialRefusal(
      `${what} cannot be ${state}: fenn check finds ${plural(errors.length, 'error', 'errors')} in it (${errors
        .slice(0, 3)
        .map((d) => `${d.file}:${d.line ?? '?'} ${d.rule}: ${d.message}`)
        .join('; ')}${errors.length > 3 ? '; ...' : ''})`,
      'fix them (fenn check shows each with its fix), then set the state again',
      'state',
    );
  const manifest = loaded.book.manifest;
  const source = loaded.files.chapters.find((c) => c.path === file)?.content ?? '';
  const style = styleCheck(source, {
    child: isChildAudience(manifest?.audience),
    lang: manifest?.language ?? 'en',
    front: row.front,
    reprint: reprintRule(file, manifest?.reprint),
  }).issues.filter((i) => i.severity === 'error' && inSection(i.line));
  if (style.length > 0)
    throw new EditorialRefusal(
      `${what} cannot be ${state}: the style check finds ${plural(style.length, 'error', 'errors')} (${style
        .slice(0, 3)
        .map((i) => `line ${i.line ?? '?'}: ${i.message}`)
        .join('; ')}${style.length > 3 ? '; ...' : ''})`,
      `fix them (fenn style ${file} shows each one), then set the state again`,
      'state',
    );
}

function sectionEnd(loaded: EditorialBook, row: ChapterRow, section: { label: string }): number | undefined {
  const compiled = loaded.book.chapters.find((c) => chapterKey(c.file) === row.id);
  const source = loaded.files.chapters.find((c) => c.path === row.file)?.content ?? '';
  if (!compiled) return undefined;
  return labelledSections(compiled, source.split('\n').length).find((s) => s.label === section.label)?.endLine;
}

/** Every thread of the book with its chapter, file and where its anchor stands today. */
export function placedThreads(loaded: EditorialBook): PlacedThread[] {
  const out: PlacedThread[] = [];
  for (const [chapter, { file, threads }] of loaded.record.comments) {
    const compiled = loaded.book.chapters.find((c) => chapterKey(c.file) === chapter);
    const source = compiled ? (loaded.files.chapters.find((c) => c.path === compiled.file)?.content ?? '') : '';
    for (const thread of threads) {
      const where =
        chapter === BOOK_CHAPTER
          ? { state: 'chapter' as const }
          : anchorState(compiled, source.split('\n').length, thread.anchor);
      out.push({
        ...thread,
        chapter,
        file,
        place: where.state,
        ...(where.line !== undefined ? { placeLine: where.line } : {}),
      });
    }
  }
  return out;
}

/** A comment id not used anywhere in the book: c- and random hexadecimal, longer after each 16 misses. */
export function newCommentId(used: ReadonlySet<string>): string {
  for (let bytes = 2; ; bytes++) {
    for (let attempt = 0; attempt < 16; attempt++) {
      const random = crypto.getRandomValues(new Uint8Array(bytes));
      const id = `c-${[...random].map((b) => b.toString(16).padStart(2, '0')).join('')}`;
      if (!used.has(id)) return id;
    }
  }
}

/** The name a comment or reply goes under: the context's, else Git's. */
async function commentAuthor(context: EditorialContext): Promise<string> {
  if (context.as?.trim()) return context.as.trim();
  const you = await identity(context);
  if (you) return you.name;
  throw new EditorialRefusal(
    'git has no name for you, so the comment could not say who wrote it',
    `${IDENTITY_HINT} (or pass --as "Your Name")`,
    'permission',
  );
}

const ANCHOR_KEYS = ['block', 'section', 'quote', 'before', 'after'] as const;

/** Raises a comment on a chapter (pinned to a block, a section or words) or on the whole book. */
export async function addComment(
  context: EditorialContext,
  request: { chapter: string; anchor?: ThreadAnchor; body: string },
): Promise<ThreadResult> {
  const body = request.body.trim();
  if (body === '')
    throw new EditorialRefusal('the comment says nothing', 'write what a reader would stumble on', 'request');
  const loaded = await readEditorialBook(context);
  const id = request.chapter.trim() === BOOK_CHAPTER ? BOOK_CHAPTER : findChapter(loaded.model, request.chapter).id;
  const anchor: Record<string, string> = {};
  for (const key of ANCHOR_KEYS) {
    const value = request.anchor?.[key];
    if (value === undefined || value.trim() === '') continue;
    anchor[key] = key === 'block' || key === 'section' ? value.trim() : value;
  }
  const has = Object.keys(anchor).length > 0;
  if (id === BOOK_CHAPTER && has)
    throw new EditorialRefusal(
      'a comment on the whole book has no anchor',
      'name a chapter to pin it to a place',
      'request',
    );
  if (anchor.block !== undefined && anchor.section !== undefined)
    throw new EditorialRefusal(
      'a comment is pinned to a block or to a section, not both',
      'keep the one it is about',
      'request',
    );
  if ((anchor.before !== undefined || anchor.after !== undefined) && anchor.quote === undefined)
    throw new EditorialRefusal('context around no quote', 'give the quoted words too', 'request');
  const compiled = loaded.book.chapters.find((c) => chapterKey(c.file) === id);
  if (anchor.block !== undefined) {
    const ids = compiled ? blockIds(compiled).map((b) => b.id) : [];
    if (!ids.includes(anchor.block))
      throw new EditorialRefusal(
        `${id} has no block ${anchor.block}`,
        ids.length > 0
          ? `its blocks are ${ids.slice(0, 8).join(', ')}${ids.length > 8 ? ', ...' : ''}`
          : 'pin the comment to a section or to the chapter',
        'request',
      );
  }
  if (anchor.section !== undefined) {
    const source = loaded.files.chapters.find((c) => c.path === compiled?.file)?.content ?? '';
    const labels = compiled ? labelledSections(compiled, source.split('\n').length).map((s) => s.label) : [];
    const own = labels.find((l) => l.toLowerCase() === anchor.section.toLowerCase());
    if (own === undefined)
      throw new EditorialRefusal(
        `${id} has no labelled section ${anchor.section}`,
        labels.length > 0
          ? `its labelled sections are ${labels.join(', ')}`
          : 'pin the comment to a block or to the chapter',
        'request',
      );
    anchor.section = own;
  }
  const by = await commentAuthor(context);
  const at = editorialTime(nowOf(context));
  const placed = placedThreads(loaded);
  const same = placed.find(
    (t) =>
      t.chapter === id &&
      t.by === by &&
      t.at === at &&
      t.body === body &&
      ANCHOR_KEYS.every((k) => (t.anchor?.[k] ?? undefined) === anchor[k]),
  );
  if (same) return same;
  const thread: Omit<Thread, 'line'> = {
    id: newCommentId(new Set(placed.map((t) => t.id))),
    ...(has ? { anchor: anchor as ThreadAnchor } : {}),
    by,
    at,
    status: 'open',
    body,
    replies: [],
  };
  const file = `${EDITORIAL_COMMENTS_FOLDER}/${id}.yml`;
  await context.fs.writeText(file, appendComment((await context.fs.readText(file)) ?? '', file, thread));
  const target =
    id === BOOK_CHAPTER
      ? 'the book'
      : `${id}${anchor.section ? ` (${anchor.section})` : anchor.block ? ` (${anchor.block})` : ''}`;
  const saved = await saveAndSync(context, [file], `Comment ${thread.id} on ${target}: ${shortText(body)}`);
  const after = placedThreads(await readEditorialBook(context)).find((t) => t.id === thread.id)!;
  return { ...after, ...saved };
}

/** The act a reply makes. */
export type AnswerAction = 'reply' | 'address' | 'resolve' | 'reopen';

const STARTS: Record<Exclude<AnswerAction, 'reply'>, readonly ThreadStatus[]> = {
  address: ['open', 'reopened'],
  resolve: ['open', 'addressed', 'reopened'],
  reopen: ['addressed', 'resolved'],
};
const DONE: Record<Exclude<AnswerAction, 'reply'>, ThreadStatus> = {
  address: 'addressed',
  resolve: 'resolved',
  reopen: 'reopened',
};
const NEEDS_WORDS: Partial<Record<AnswerAction, [string, string]>> = {
  reply: ['a reply needs words: what the reply says', 'write what the reply says'],
  address: ['an address needs words: what changed', 'write what changed'],
  reopen: ['a reopening needs words: why it is not resolved', 'write why it is not resolved'],
};
const SUBJECT: Record<AnswerAction, string> = {
  reply: 'Reply to',
  address: 'Address',
  resolve: 'Resolve',
  reopen: 'Reopen',
};

/** Replies to a comment, or addresses, resolves or reopens it. */
export async function answer(
  context: EditorialContext,
  id: string,
  request: { action: AnswerAction; body?: string; commit?: string },
): Promise<ThreadResult> {
  const loaded = await readEditorialBook(context);
  const thread = placedThreads(loaded).find((t) => t.id === id.trim());
  if (!thread)
    throw new EditorialRefusal(
      `the book has no comment ${id.trim()}`,
      'fenn comments lists the comments with their ids',
      'request',
    );
  const by = await commentAuthor(context);
  const body = (request.body ?? '').trim();
  const { action } = request;
  const words = NEEDS_WORDS[action];
  if (words && body === '') throw new EditorialRefusal(words[0], words[1], 'request');
  if (action !== 'reply') {
    if (!STARTS[action].includes(thread.status))
      throw new EditorialRefusal(
        `comment ${thread.id} is ${thread.status}, so it cannot be ${DONE[action]}`,
        action === 'resolve' ? 'it is resolved already' : 'reply to it instead',
        'state',
      );
    if ((action === 'resolve' || action === 'reopen') && thread.by !== by)
      throw new EditorialRefusal(
        `only ${thread.by}, who raised comment ${thread.id}, ${action === 'resolve' ? 'resolves' : 'reopens'} it`,
        action === 'resolve'
          ? 'address it with what changed, and they resolve it'
          : 'reply to it, or raise a new comment',
        'permission',
      );
  }
  let commit: string | undefined;
  const versioned = context.git !== undefined && (await versioningOf(context.dir, context.git)).kind === 'versioned';
  if (action === 'address' && versioned) {
    const git = context.git!;
    const given = request.commit?.trim();
    const rev =
      given ||
      (
        await git.log(context.dir, '.', {
          limit: 1,
          except: [EDITORIAL_STATUS_FILE, EDITORIAL_COMMENTS_FOLDER, 'editorial/.gitattributes'],
        })
      )[0]?.hash ||
      (await git.head(context.dir));
    const hash = rev ? await git.resolve(context.dir, rev) : undefined;
    if (hash === undefined)
      throw new EditorialRefusal(
        `there is no commit ${rev ?? 'HEAD'}`,
        given ? 'give a commit git log shows' : 'save the change as a version first (fenn save "message")',
        'request',
      );
    commit = await shortOf(context, hash);
  } else if (request.commit?.trim() && !versioned) {
    throw new EditorialRefusal(
      'the book is not in a git repository, so a comment cannot name a commit',
      'address it without --commit, or run fenn init',
      'request',
    );
  }
  const reply: ThreadReply = {
    by,
    at: editorialTime(nowOf(context)),
    ...(body !== '' ? { body } : {}),
    ...(action !== 'reply' ? { status: DONE[action] } : {}),
    ...(commit !== undefined ? { commit } : {}),
  };
  const text = (await context.fs.readText(thread.file)) ?? '';
  await context.fs.writeText(thread.file, appendReply(text, thread.file, thread.id, reply));
  const message = `${SUBJECT[action]} ${thread.id}${commit !== undefined ? ` at ${commit}` : ''}${body !== '' ? `: ${shortText(body)}` : ''}`;
  const saved = await saveAndSync(context, [thread.file], message);
  const after = placedThreads(await readEditorialBook(context)).find((t) => t.id === thread.id)!;
  return { ...after, ...saved };
}
