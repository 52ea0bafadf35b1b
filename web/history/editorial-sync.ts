// Saving an editorial change as a version at once, the attributes that give the editorial files
// their own merge driver, and, where the Git in use reaches a remote, bringing the branch in
// step with it and telling the outcome in one sentence.
import { EditorialRefusal } from './editorial-errors';
import type { AnyGitOps, EditorialContext, RemoteGitOps, RemoteInfo } from './editorial-context';
import { versioningOf } from './editorial-record';
import { GitError, MergeConflict } from './git-ops';

/** The attributes file that marks the editorial YAML files for their merge driver. */
export const ATTRIBUTES_FILE = 'editorial/.gitattributes';
/** The merge driver's name. */
export const MERGE_DRIVER = 'fenn-editorial';
const RULE_LINE = `*.yml merge=${MERGE_DRIVER}`;
const RULE = /^\*\.yml\s+merge=fenn-editorial\s*$/;
const NEW_ATTRIBUTES =
  '# The editorial record merges by its own rules, the same act once (fenn merge-editorial, SPEC 19.14).\n' +
  `${RULE_LINE}\n`;

/** Where the branch stands against its remote. */
export type SyncKind = 'off' | 'no-network' | 'no-remote' | 'unreachable' | 'in-step' | 'ahead' | 'behind' | 'diverged';

/** The sync state, and after a sync what it did. */
export interface SyncState {
  readonly kind: SyncKind;
  readonly ahead: number;
  readonly behind: number;
  readonly remote?: RemoteInfo;
  readonly problem?: string;
  readonly fix?: string;
  readonly fetched?: boolean;
  readonly merged?: 'up-to-date' | 'fast-forward' | 'merged';
  readonly pushed?: number;
}

/** A saved version: its full and short ids. */
export interface SavedVersion {
  readonly commit: string;
  readonly short: string;
}

const REMOTE_OPS = ['remote', 'fetch', 'counts', 'merge', 'push'] as const;
const canSync = (git: AnyGitOps): git is AnyGitOps & RemoteGitOps =>
  REMOTE_OPS.every((op) => typeof git[op] === 'function');
const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** Writes the merge rule into editorial/.gitattributes unless it is there; true when it wrote. */
export async function ensureMergeAttributes(context: EditorialContext): Promise<boolean> {
  const text = (await context.fs.readText(ATTRIBUTES_FILE)) ?? '';
  if (text.split('\n').some((line) => RULE.test(line.trim()))) return false;
  const kept = text.replace(/\s+$/, '');
  await context.fs.writeText(ATTRIBUTES_FILE, kept === '' ? NEW_ATTRIBUTES : `${kept}\n${RULE_LINE}\n`);
  return true;
}

/** Registers the merge driver in the repository's configuration when a command is given; true when it wrote. */
export async function registerMergeDriver(context: EditorialContext): Promise<boolean> {
  const { git, mergeDriver } = context;
  if (!git || !mergeDriver || !git.getConfig || !git.setConfig) return false;
  if ((await git.getConfig(context.dir, `merge.${MERGE_DRIVER}.driver`)) === mergeDriver) return false;
  await git.setConfig(
    context.dir,
    `merge.${MERGE_DRIVER}.name`,
    'the Fennwold editorial record, the same act once (SPEC 19.14)',
  );
  await git.setConfig(context.dir, `merge.${MERGE_DRIVER}.driver`, mergeDriver);
  return true;
}

/** The short id Git gives a commit, or its first seven digits. */
export async function shortOf(context: EditorialContext, commit: string): Promise<string> {
  const entry = context.git ? (await context.git.log(context.dir, undefined, { rev: commit, limit: 1 }))[0] : undefined;
  return entry?.short ?? commit.slice(0, 7);
}

/**
 * Commits editorial files as a version; nothing when the folder is not versioned or nothing
 * changed. Any other Git failure leaves the files written and says so.
 */
export async function saveEditorialVersion(
  context: EditorialContext,
  paths: readonly string[],
  message: string,
): Promise<SavedVersion | undefined> {
  const { git } = context;
  if (!git || (await versioningOf(context.dir, git)).kind !== 'versioned') return undefined;
  const all = [...paths];
  if (await ensureMergeAttributes(context)) all.push(ATTRIBUTES_FILE);
  await registerMergeDriver(context);
  try {
    const commit = await git.commit(context.dir, all, `${message.trim()}\n`);
    return { commit, short: await shortOf(context, commit) };
  } catch (e) {
    if (e instanceof GitError && e.message.startsWith('there is nothing to save')) return undefined;
    if (e instanceof GitError)
      throw new EditorialRefusal(
        `written, but not saved as a version: ${e.message}`,
        'give your name and email in the editor ("You are", then Change), or see what git status says in the book folder',
        'state',
      );
    throw e;
  }
}

const still = (kind: SyncKind, remote?: RemoteInfo): SyncState => ({
  kind,
  ahead: 0,
  behind: 0,
  ...(remote ? { remote } : {}),
});
const kindOf = (ahead: number, behind: number): SyncKind =>
  ahead > 0 && behind > 0 ? 'diverged' : ahead > 0 ? 'ahead' : behind > 0 ? 'behind' : 'in-step';

/** Where the branch stands against its remote, fetching first unless told not to. */
export async function syncState(context: EditorialContext, options: { fetch?: boolean } = {}): Promise<SyncState> {
  const { git } = context;
  if (!git || context.sync === 'off' || (await versioningOf(context.dir, git)).kind !== 'versioned')
    return still('off');
  if (!canSync(git)) return still('no-network');
  const remote = await git.remote(context.dir);
  if (!remote) return still('no-remote');
  if (options.fetch !== false) {
    try {
      await git.fetch(context.dir);
    } catch (e) {
      return {
        ...still('unreachable', remote),
        problem: `${remote.name} could not be reached: ${messageOf(e).replace(/^git fetch failed: /, '')}`,
        fix: 'check the network, or the key that opens the remote; what was saved here goes out with the next sync that can reach it',
      };
    }
  }
  const { ahead, behind } = await git.counts(context.dir);
  return { kind: kindOf(ahead, behind), ahead, behind, remote };
}

const versions = (n: number) => (n === 1 ? 'the version' : `the ${n} versions`);

/** Brings the branch in step with its remote: merges what it has, then pushes what is here. */
export async function syncNow(context: EditorialContext): Promise<SyncState> {
  try {
    await registerMergeDriver(context);
  } catch {
    // The driver only makes later merges kinder; a sync goes on without it.
  }
  const state = await syncState(context);
  const { git } = context;
  if (!git || !canSync(git) || ['off', 'no-remote', 'no-network', 'unreachable'].includes(state.kind))
    return { ...state, fetched: false, pushed: 0 };
  const remote = state.remote!;
  let problem: { problem: string; fix: string } | undefined;
  let merged: SyncState['merged'];
  if (state.behind > 0) {
    try {
      merged = await git.merge(context.dir, `Merge ${remote.upstream} into ${remote.branch} (fenn sync)`);
    } catch (e) {
      const lead = `${versions(state.behind)} from ${remote.name} could not be merged: `;
      if (e instanceof MergeConflict)
        problem = {
          problem: lead + e.message,
          fix: 'merge in a terminal (git merge, then fix each file it names and commit), or ask the other desk what it changed',
        };
      else {
        const text = messageOf(e).replace(/^git merge failed: /, '');
        problem = {
          problem: lead + text,
          fix: /local changes|would be overwritten/i.test(text)
            ? 'save a version first (fenn save, or Save a version in the editor), then sync again'
            : 'merge in a terminal (git merge), then sync again',
        };
      }
    }
  }
  let counts = await git.counts(context.dir);
  let pushed = 0;
  if (counts.ahead > 0 && !problem) {
    try {
      await git.push(context.dir);
      pushed = counts.ahead;
    } catch (e) {
      const text = messageOf(e).replace(/^git push failed: /, '');
      problem = {
        problem: `${versions(counts.ahead)} saved here could not be pushed to ${remote.name}: ${text}`,
        fix: /rejected|fetch first|non-fast-forward/i.test(text)
          ? 'sync again: the remote moved in the meantime'
          : 'check the network, or the key that opens the remote; the versions go out with the next sync that can reach it',
      };
    }
    counts = await git.counts(context.dir);
  }
  return {
    kind: kindOf(counts.ahead, counts.behind),
    ahead: counts.ahead,
    behind: counts.behind,
    remote,
    fetched: true,
    ...(merged !== undefined ? { merged } : {}),
    pushed,
    ...(problem ?? {}),
  };
}

/** Syncs after a save when sync is on for every save; nothing when there is nothing to tell. */
export async function syncAfterSave(context: EditorialContext): Promise<SyncState | undefined> {
  if (!context.git || context.sync === 'off' || context.sync === 'session') return undefined;
  const state = await syncNow(context);
  return state.kind === 'off' || state.kind === 'no-remote' ? undefined : state;
}

/** Saves editorial files as a version and syncs after it. */
export async function saveAndSync(
  context: EditorialContext,
  paths: readonly string[],
  message: string,
): Promise<{ version?: SavedVersion; sync?: SyncState }> {
  const version = await saveEditorialVersion(context, paths, message);
  if (!version) return {};
  const sync = await syncAfterSave(context);
  return { version, ...(sync ? { sync } : {}) };
}

const remoteName = (state: SyncState) => state.remote?.name ?? 'the remote';

/** The outcome of a sync in sentences; empty for none. */
export function syncText(state: SyncState | undefined): string {
  if (!state) return '';
  const remote = remoteName(state);
  const out: string[] = [];
  if (state.merged === 'fast-forward') out.push(`Took what ${remote} had.`);
  if (state.merged === 'merged') out.push(`Took and merged what ${remote} had.`);
  if (state.pushed === 1) out.push(`Pushed it to ${remote}.`);
  else if ((state.pushed ?? 0) > 1) out.push(`Pushed ${state.pushed} versions to ${remote}.`);
  if (state.problem === undefined) {
    if (state.kind === 'in-step') out.push(`In step with ${remote}.`);
    if (state.kind === 'no-network') out.push('This git has no network: sync with fenn sync, or git, in a terminal.');
  } else {
    out.push(`Not in step with ${remote}: ${state.problem}.${state.fix ? ` Fix: ${state.fix}.` : ''}`);
  }
  return out.join(' ');
}

const count = (n: number) => (n === 1 ? '1 version' : `${n} versions`);
const isAre = (n: number) => (n === 1 ? 'is' : 'are');

/** Where the branch stands, in one sentence. */
export function syncStateText(state: SyncState): string {
  const remote = state.remote ? `${state.remote.name} (${state.remote.upstream})` : 'the remote';
  switch (state.kind) {
    case 'off':
      return 'Sync is off: versions stay on this computer.';
    case 'no-remote':
      return 'The branch follows no remote: versions stay on this computer.';
    case 'no-network':
      return 'This git has no network: sync with fenn sync, or git, in a terminal.';
    case 'in-step':
      return `In step with ${remote}.`;
    case 'ahead':
      return `${count(state.ahead)} saved here ${isAre(state.ahead)} not on ${remote} yet.`;
    case 'behind':
      return `${count(state.behind)} on ${remote} ${isAre(state.behind)} not here yet.`;
    case 'diverged':
      return `${count(state.ahead)} saved here ${isAre(state.ahead)} not on ${remote} yet, and ${count(state.behind)} there ${isAre(state.behind)} not here.`;
    case 'unreachable':
      return `${state.problem ?? `${remote} could not be reached`}.${state.fix ? ` Fix: ${state.fix}.` : ''}`;
  }
}

/** A text on one line, cut after a whole word with "…" when longer than `width`. */
export function shortText(text: string, width = 72): string {
  const line = text.replace(/\s+/g, ' ').trim();
  const chars = [...line];
  if (chars.length <= width) return line;
  const kept = chars.slice(0, width - 1).join('');
  // The word at the cut is whole when a space follows it; otherwise it goes.
  if (/\s/.test(chars[width - 1])) return `${kept.trimEnd()}…`;
  const cut = /\s\S*$/.exec(kept);
  return `${cut ? kept.slice(0, cut.index) : kept}…`;
}
