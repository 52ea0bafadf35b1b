// The editor's operations on the book's versions: saving a version of the whole book, a
// chapter's versions with the approvals and names that mark them, comparing two versions of a
// chapter, bringing an old one back, and starting a book's history.
import { parse } from 'yaml';
import { type EditorialBook, chapterIdOf, readEditorialBook } from './editorial-book';
import { type AnyGitOps, type EditorialContext, IDENTITY_HINT } from './editorial-context';
import { EditorialRefusal } from './editorial-errors';
import { versioningOf } from './editorial-record';
import { type SyncState, ensureMergeAttributes, registerMergeDriver, shortOf, syncAfterSave } from './editorial-sync';
import { GIT_INSTALL_ADVICE, GitError, type LogEntry, type MarkedLog } from './git-ops';

/** What marks a version: an approval of the chapter or one of its sections, or a name. */
export type HistoryMarker =
  | { readonly kind: 'approved'; readonly by: string; readonly at: string; readonly section?: string }
  | { readonly kind: 'named'; readonly name: string };

/** One version of a chapter in its history. */
export interface HistoryEntry {
  readonly hash: string;
  readonly short: string;
  readonly author: string;
  readonly date: string;
  readonly subject: string;
  readonly markers: HistoryMarker[];
}

/** A chapter's versions, newest first, and whether its file has changes not saved. */
export interface ChapterHistory {
  readonly chapter: string;
  readonly file: string;
  readonly versions: HistoryEntry[];
  readonly unsaved: boolean;
}

/** A saved version with what the save said. */
export interface SaveResult {
  readonly commit: string;
  readonly short: string;
  readonly message: string;
  readonly files?: number;
  readonly sync?: SyncState;
}

/** The patch of a chapter file between two versions. */
export interface CompareResult {
  readonly chapter: string;
  readonly file: string;
  readonly from: string;
  readonly to: string;
  readonly diff: string;
}

/** The Git of a versioned folder, or the refusal that says why there is none. */
export async function needGit(context: EditorialContext, what: string): Promise<AnyGitOps> {
  const versioning = await versioningOf(context.dir, context.git);
  if (versioning.kind === 'versioned' && context.git) return context.git;
  if (versioning.kind === 'no-git')
    throw new EditorialRefusal(
      `${what} needs git, and git is not installed`,
      `${GIT_INSTALL_ADVICE}; then run fenn init in the book folder`,
      'state',
    );
  if (versioning.kind === 'off')
    throw new EditorialRefusal(`${what} needs git, and FENN_GIT=off turns it off`, 'unset FENN_GIT=off', 'state');
  throw new EditorialRefusal(
    `${what} needs git, and the book is not in a git repository`,
    'run fenn init in the book folder, then fenn save "First version"',
    'state',
  );
}

/** The chapter a history operation is about (it must be in the book and have a file), and the book. */
async function historyChapter(
  context: EditorialContext,
  name: string,
): Promise<{ id: string; file: string; book: EditorialBook }> {
  const book = await readEditorialBook(context);
  const { model } = book;
  const id = chapterIdOf(name);
  const row = model.chapters.find((c) => c.id === id);
  if (!row)
    throw new EditorialRefusal(
      `the book has no chapter ${id}`,
      'name a chapter by its file name without .md',
      'request',
    );
  if (row.file === undefined)
    throw new EditorialRefusal(`${row.id} has no file yet, so it has no history`, 'write the chapter first', 'request');
  return { id: row.id, file: row.file, book };
}

/** The book's id as book.yml gives it, or undefined. */
async function readManifestId(fs: EditorialContext['fs']): Promise<string | undefined> {
  try {
    const value: unknown = parse((await fs.readText('book.yml')) ?? '', { schema: 'failsafe' });
    const id = value !== null && typeof value === 'object' ? (value as Record<string, unknown>).id : undefined;
    return typeof id === 'string' && id.trim() !== '' ? id.trim() : undefined;
  } catch {
    return undefined;
  }
}

async function newestAt(
  context: EditorialContext,
  git: AnyGitOps,
  rev: string,
  path: string,
): Promise<string | undefined> {
  return (await git.log(context.dir, path, { rev, limit: 1 }))[0]?.hash;
}

/** Saves a version of the whole book, with an optional name that marks where the book is. */
export async function save(context: EditorialContext, message: string, name?: string): Promise<SaveResult> {
  const git = await needGit(context, 'Saving a version');
  const text = message.trim();
  if (text === '')
    throw new EditorialRefusal(
      'a version needs a message: what changed',
      'write it, as in fenn save "Chapter 1: the cookies on a tray"',
      'request',
    );
  const named = (name ?? '').trim();
  const changed = await git.changes(context.dir, ['.']);
  if (changed.length === 0 && named === '')
    throw new EditorialRefusal(
      'there is nothing to save: no file of the book changed since the last version',
      'change something first, or give the version a name (--name) to mark where the book is',
      'state',
    );
  if (!(await git.identity(context.dir)))
    throw new EditorialRefusal(
      'git has no name for you, so the version could not say who saved it',
      IDENTITY_HINT,
      'permission',
    );
  await ensureMergeAttributes(context);
  await registerMergeDriver(context);
  let full = `${text}\n`;
  if (named !== '') {
    const bookId = await readManifestId(context.fs);
    full = `${text}\n\nFenn-Version: ${named}\n${bookId !== undefined ? `Fenn-Book: ${bookId}\n` : ''}`;
  }
  let commit: string;
  try {
    commit = await git.commit(context.dir, ['.'], full, { allowEmpty: named !== '' });
  } catch (e) {
    if (e instanceof GitError)
      throw new EditorialRefusal(
        e.message,
        'fenn check and git status show what is wrong with the book folder',
        'state',
      );
    throw e;
  }
  const sync = await syncAfterSave(context);
  return {
    commit,
    short: await shortOf(context, commit),
    message: text,
    files: changed.length,
    ...(sync ? { sync } : {}),
  };
}

/** A chapter's versions, newest first, with their approval and name markers. */
export async function history(context: EditorialContext, chapter: string): Promise<ChapterHistory> {
  const git = await needGit(context, 'History');
  const dir = context.dir;
  // The walk of every version is most of the history's time: it starts while the book is read,
  // on the file a chapter has unless the book names another.
  const usual = `chapters/${chapterIdOf(chapter)}.md`;
  const early = versionsAndMarks(git, dir, usual);
  early.catch(() => undefined);
  const { id, file, book } = await historyChapter(context, chapter);
  const walk = file === usual ? early : versionsAndMarks(git, dir, file);
  const [{ changed: log, marked: marking }, bookId, inFolder, unsaved] = await Promise.all([
    walk,
    readManifestId(context.fs),
    namedInFolder(context, git),
    git.changes(dir, [file]).then((changes) => changes.length > 0),
  ]);
  const holds = (e: LogEntry, text: string) => `${e.subject}\n${e.body}`.includes(text);
  const approvals: LogEntry[] = [];
  for (const e of marking)
    if (holds(e, `Fenn-Approved: ${id}`) && (await changedAgainstEveryParent(context, git, e.hash, STATUS_FILE)))
      approvals.push(e);
  const everyNamed = marking.filter((e) => holds(e, 'Fenn-Version:'));
  // A marker's commit that changed the chapter is its own newest version of it: asking Git would walk
  // every commit below it again.
  const changedIt = new Set(log.map((e) => e.hash));
  const newestOf = async (rev: string) => (changedIt.has(rev) ? rev : newestAt(context, git, rev, file));
  const markers = new Map<string, HistoryMarker[]>();
  const mark = (hash: string | undefined, marker: HistoryMarker) => {
    if (hash === undefined) return;
    const list = markers.get(hash) ?? [];
    const same = (m: HistoryMarker) => JSON.stringify(m) === JSON.stringify(marker);
    if (!list.some(same)) list.push(marker);
    markers.set(hash, list);
  };
  // Approvals named by the commits that recorded them.
  const approvedSections = new Map<string, Set<string>>();
  for (const entry of approvals) {
    const version = entry.trailers['Fenn-Approved-Version']?.[0];
    for (const value of entry.trailers['Fenn-Approved'] ?? []) {
      const [target, section] = value.split('#', 2);
      if (target !== id || version === undefined) continue;
      const at = await newestOf(
        /^[0-9a-f]{40}$/.test(version) ? version : ((await git.resolve(dir, version)) ?? version),
      );
      mark(at, { kind: 'approved', by: entry.author, at: entry.date.slice(0, 10), ...(section ? { section } : {}) });
      if (at !== undefined) {
        const sections = approvedSections.get(at) ?? new Set<string>();
        sections.add(section ?? '');
        approvedSections.set(at, sections);
      }
    }
  }
  // Approvals the status file holds, unless their version is marked for the same section already.
  const { record } = book;
  const entry = record.status?.find((c) => c.id === id);
  const recorded = [
    ...(entry?.approved ? [{ approval: entry.approved, section: undefined as string | undefined }] : []),
    ...Object.entries(entry?.sections ?? {}).flatMap(([label, s]) =>
      s.approved ? [{ approval: s.approved, section: label }] : [],
    ),
  ];
  for (const { approval, section } of recorded) {
    const commit = await git.resolve(dir, approval.commit);
    if (commit === undefined) continue;
    const at = await newestOf(commit);
    if (at === undefined || approvedSections.get(at)?.has(section ?? '')) continue;
    mark(at, { kind: 'approved', by: approval.by, at: approval.at.slice(0, 10), ...(section ? { section } : {}) });
  }
  // Named versions of this book: made in its folder, or naming it by id.
  for (const named of everyNamed) {
    const ofThisBook =
      inFolder === undefined ||
      inFolder.has(named.hash) ||
      (bookId !== undefined && named.trailers['Fenn-Book']?.includes(bookId));
    if (!ofThisBook) continue;
    const names = named.trailers['Fenn-Version'] ?? [];
    if (names.length === 0) continue;
    const at = await newestOf(named.hash);
    for (const name of names) mark(at, { kind: 'named', name });
  }
  return {
    chapter: id,
    file,
    versions: log.map((e: LogEntry) => ({
      hash: e.hash,
      short: e.short,
      author: e.author,
      date: e.date,
      subject: e.subject,
      markers: markers.get(e.hash) ?? [],
    })),
    unsaved,
  };
}

const STATUS_FILE = 'editorial/status.yml';

/**
 * A chapter file's versions and the commits that may mark them (approvals and named versions hold
 * a trailer of ours in their message): one walk where the Git can, else two logs.
 */
function versionsAndMarks(git: AnyGitOps, dir: string, file: string): Promise<MarkedLog> {
  if (git.markedLog) return git.markedLog(dir, file, 'Fenn-');
  return Promise.all([git.log(dir, file), git.log(dir, undefined, { grep: 'Fenn-' })]).then(([changed, marked]) => ({
    changed,
    marked,
  }));
}

/**
 * Whether a commit changed a file against each of its parents (a first commit: whether it has the
 * file), as a log of that file would list it.
 */
async function changedAgainstEveryParent(
  context: EditorialContext,
  git: AnyGitOps,
  hash: string,
  path: string,
): Promise<boolean> {
  const parents: string[] = [];
  for (let n = 1; ; n++) {
    const parent = await git.resolve(context.dir, `${hash}^${n}`);
    if (parent === undefined) break;
    parents.push(parent);
  }
  if (parents.length === 0) return (await git.show(context.dir, hash, path)) !== undefined;
  for (const parent of parents) if ((await git.diff(context.dir, parent, hash, path)) === '') return false;
  return true;
}

/**
 * The named versions made in the book's folder, or undefined when the book is at the top of its
 * repository: there every commit is the book's, and a walk limited to its folder would find the
 * same ones again.
 */
async function namedInFolder(context: EditorialContext, git: AnyGitOps): Promise<Set<string> | undefined> {
  if ((await git.workTree(context.dir)) === context.dir) return undefined;
  return new Set((await git.log(context.dir, '.', { grep: 'Fenn-Version:' })).map((e) => e.hash));
}

async function mustResolve(context: EditorialContext, git: AnyGitOps, rev: string, id: string): Promise<string> {
  const hash = await git.resolve(context.dir, rev);
  if (hash === undefined)
    throw new EditorialRefusal(`there is no version ${rev}`, `fenn history ${id} lists its versions`, 'request');
  return hash;
}

/** The patch of a chapter between two versions, or between a version and the file now. */
export async function compare(
  context: EditorialContext,
  chapter: string,
  from: string,
  to?: string,
): Promise<CompareResult> {
  const git = await needGit(context, 'Comparing versions');
  const { id, file } = await historyChapter(context, chapter);
  const fromHash = await mustResolve(context, git, from, id);
  const now = to === undefined || to === 'now';
  const toHash = now ? undefined : await mustResolve(context, git, to, id);
  const diff = await git.diff(context.dir, fromHash, toHash, file);
  return {
    chapter: id,
    file,
    from: await shortOf(context, fromHash),
    to: toHash === undefined ? 'now' : await shortOf(context, toHash),
    diff,
  };
}

/** Brings a chapter's text back as it was at a version, and saves that as a new version. */
export async function bringBack(context: EditorialContext, chapter: string, version: string): Promise<SaveResult> {
  const git = await needGit(context, 'Bringing back a version');
  const { id, file } = await historyChapter(context, chapter);
  const hash = await mustResolve(context, git, version, id);
  const old = await git.show(context.dir, hash, file);
  if (old === undefined)
    throw new EditorialRefusal(
      `${file} is not in version ${version}`,
      `fenn history ${id} lists the versions that have it`,
      'request',
    );
  if ((await git.changes(context.dir, [file])).length > 0)
    throw new EditorialRefusal(
      `${file} has changes not saved as a version`,
      'save them first (fenn save "message"), so bringing the old text back loses nothing',
      'state',
    );
  if ((await context.fs.readText(file)) === old)
    throw new EditorialRefusal(`${file} is already as it was in version ${version}`, 'choose another version', 'state');
  const info = (await git.log(context.dir, undefined, { rev: hash, limit: 1 }))[0];
  const short = info?.short ?? hash.slice(0, 7);
  const subject = `Bring back ${id} as of ${short} (${(info?.date ?? '').slice(0, 10)})`;
  await context.fs.writeText(file, old);
  const commit = await git.commit(context.dir, [file], `${subject}\n\nFenn-Restored-From: ${hash}\n`);
  const sync = await syncAfterSave(context);
  return { commit, short: await shortOf(context, commit), message: subject, ...(sync ? { sync } : {}) };
}

/** Adds the build output to .gitignore where it is missing; true when it wrote. */
export async function ignoreBuildOutput(context: EditorialContext): Promise<boolean> {
  const text = (await context.fs.readText('.gitignore')) ?? '';
  const lines = text.split('\n').map((l) => l.trim());
  const present = (entry: string) => {
    const bare = entry.replace(/\/$/, '');
    return lines.some((l) => l === entry || l === bare || l === `/${entry}` || l === `/${bare}`);
  };
  const missing = ['dist/', '.fenn-cache/'].filter((e) => !present(e));
  if (missing.length === 0) return false;
  let out = text;
  if (out.trim() === '') out = '# What fenn build and fenn build --pdf leave in the book folder\n';
  else if (!out.endsWith('\n')) out += '\n';
  await context.fs.writeText('.gitignore', out + missing.map((e) => `${e}\n`).join(''));
  return true;
}

/** How starting a history went. */
export type StartHistoryResult =
  | { readonly kind: 'off' }
  | { readonly kind: 'inside'; readonly root: string }
  | { readonly kind: 'started'; readonly saved: boolean }
  | { readonly kind: 'no-git' };

/** Starts the book's history in its own folder, saving a first version when Git knows who you are. */
export async function startHistory(context: EditorialContext, message = 'First version'): Promise<StartHistoryResult> {
  const { git, dir } = context;
  if (!git) return { kind: 'off' };
  const root = await git.workTree(dir);
  if (root !== undefined) return { kind: 'inside', root };
  if (!git.available()) return { kind: 'no-git' };
  await ignoreBuildOutput(context);
  await git.init(dir);
  if (!(await git.identity(dir))) return { kind: 'started', saved: false };
  await git.commit(dir, ['.'], `${message}\n`, { allowEmpty: true });
  return { kind: 'started', saved: true };
}

/** The sentence the editor shows for a started (or refused) history. */
export function startHistoryText(result: StartHistoryResult): string {
  switch (result.kind) {
    case 'inside':
      return 'The book is in a repository already.';
    case 'started':
      return result.saved
        ? "The book's history starts here: its first version is saved."
        : "The book's history starts here. Give your name and email, then save a first version.";
    default:
      throw new EditorialRefusal(
        'the history could not be started',
        'try again, or run fenn init in the book folder',
        'state',
      );
  }
}
