// What every editorial and history operation works in: the book folder, its Git, its files,
// and the few choices a caller may make (the name to write under, the clock, sync).
import type { BookFs } from '../source/book-fs';
import type { GitOps } from './git-ops';

/** A remote a branch follows. */
export interface RemoteInfo {
  readonly name: string;
  readonly url: string;
  readonly branch: string;
  readonly upstream: string;
}

/** The operations only a Git that reaches a remote offers; all five are needed to sync. */
export interface RemoteGitOps {
  remote(dir: string): Promise<RemoteInfo | undefined>;
  fetch(dir: string): Promise<void>;
  counts(dir: string): Promise<{ ahead: number; behind: number }>;
  merge(dir: string, message: string): Promise<'up-to-date' | 'fast-forward' | 'merged'>;
  push(dir: string): Promise<void>;
}

/** Reading and writing the repository's configuration, for the merge driver. */
export interface ConfigGitOps {
  getConfig(dir: string, key: string): Promise<string | undefined>;
  setConfig(dir: string, key: string, value: string): Promise<void>;
}

/** A GitOps with whichever of the remote and configuration operations it has. */
export type AnyGitOps = GitOps & Partial<RemoteGitOps> & Partial<ConfigGitOps>;

/** The folder and choices an editorial or history operation works in. */
export interface EditorialContext {
  readonly dir: string;
  readonly git?: AnyGitOps;
  readonly fs: BookFs;
  /** The name to write comments under instead of Git's. */
  readonly as?: string;
  /** The clock; the system's when absent. */
  readonly now?: () => Date;
  readonly sync?: 'off' | 'session';
  /** The merge driver's command, registered in the repository's configuration when given. */
  readonly mergeDriver?: string;
}

/** The context's time now. */
export const nowOf = (context: EditorialContext): Date => (context.now ? context.now() : new Date());

/** What to do when Git has no name for the author. */
export const IDENTITY_HINT =
  'give your name and email in the editor ("You are", then Change), or run git config user.name "Your Name" in the book folder';
