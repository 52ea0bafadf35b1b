// The editor's view of a book folder's Git history: one log entry, the operations the history,
// editorial and self-test code call, and the errors they raise.

/** One commit of a log, as the native side lists it. */
export interface CommitInfo {
  hash: string;
  short: string;
  author: string;
  email: string;
  /** The author's time in the author's own offset, YYYY-MM-DDTHH:MM:SS+HH:MM. */
  date: string;
  subject: string;
  body: string;
}

/** The key-and-value lines at the end of a commit message, each key with its values in order. */
export type Trailers = Record<string, string[]>;

/** A log entry with the trailers of its body. */
export interface LogEntry extends CommitInfo {
  trailers: Trailers;
}

/** Narrows a history listing: a message to match, a count, a starting revision, paths to leave out. */
export interface LogOptions {
  grep?: string;
  limit?: number;
  rev?: string;
  /** Narrows a log with a path: a commit counts only when it changed something else under it. */
  except?: string[];
}

/** A path's log and the commits whose message holds a text, each newest first, from one walk. */
export interface MarkedLog {
  readonly changed: LogEntry[];
  readonly marked: LogEntry[];
}

/** How a commit is made: whether it may record no change at all. */
export interface CommitOptions {
  allowEmpty?: boolean;
}

/**
 * The Git operations of a book folder. Every method takes the book folder first; an
 * implementation that knows its folder by other means ignores it.
 */
export interface GitOps {
  available(): boolean;
  workTree(dir: string): Promise<string | undefined>;
  init(dir: string): Promise<void>;
  identity(dir: string): Promise<{ name: string; email: string } | undefined>;
  setIdentity(dir: string, who: { name: string; email: string }): Promise<void>;
  head(dir: string): Promise<string | undefined>;
  resolve(dir: string, rev: string): Promise<string | undefined>;
  changes(dir: string, paths?: string[]): Promise<string[]>;
  log(dir: string, path?: string, options?: LogOptions): Promise<LogEntry[]>;
  /**
   * The log of `path` and the commits whose message holds `marks`, read in one walk; a Git without
   * it is asked for the two logs in turn.
   */
  markedLog?(dir: string, path: string, marks: string): Promise<MarkedLog>;
  show(dir: string, rev: string, path: string): Promise<string | undefined>;
  showBytes(dir: string, rev: string, path: string): Promise<Uint8Array | undefined>;
  diff(dir: string, from: string, to: string | undefined, path: string): Promise<string>;
  commit(dir: string, paths: string[], message: string, options?: CommitOptions): Promise<string>;
}

/** A Git operation that failed; `stderr` holds what Git (or the native side) said. */
export class GitError extends Error {
  readonly stderr: string;
  readonly code: number | undefined;
  constructor(message: string, stderr: string, code?: number) {
    super(message);
    this.name = 'GitError';
    this.stderr = stderr;
    this.code = code;
  }
}

/** A merge that stopped on conflicting files. */
export class MergeConflict extends GitError {
  readonly files: string[];
  constructor(message: string, files: string[]) {
    super(message, '', 1);
    this.name = 'MergeConflict';
    this.files = files;
  }
}

/** What to do where no Git can be found; the program's own Git never needs it. */
export const GIT_INSTALL_ADVICE =
  'Install Git: on a Mac run xcode-select --install (or get it from https://git-scm.com/downloads), on Windows ' +
  "install Git for Windows from https://git-scm.com/downloads, on Linux install your distribution's git package " +
  '(such as sudo apt install git or sudo dnf install git).';
