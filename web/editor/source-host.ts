// The editor window's one door to the native side: the folder it was opened on, that folder's
// file system and those of its sibling editions, the Git adaptor, the folder watch and the two
// self-test commands. Made once when the window starts and handed to everything else.
import type { GitOps } from '../history/git-ops';
import { sourceGitOps } from '../history/source-git-ops';
import { hostChannel, type HostChannel } from '../shell/host/channel';
import { createSourceCommands, type SourceCommands, type SourceInfo } from '../shell/host/source-commands';
import { type BookFs, hostBookFs } from '../source/book-fs';

/** The editor window's binding to its folder and the program. */
export interface SourceHost {
  readonly root: string;
  readonly name: string;
  readonly selfTest: boolean;
  readonly fs: BookFs;
  readonly git: GitOps;
  /** The read-only file systems of the sibling language editions, in name order. */
  siblings(): Promise<BookFs[]>;
  /** Starts the folder watch; each batch of changed book-relative paths reaches the callback. */
  watch(callback: (paths: string[]) => void): Promise<() => void>;
  report(result: unknown): Promise<null>;
  progress(event: unknown): Promise<null>;
}

/** The folder that holds `root`: its last component and any trailing separator cut off. */
export function parentFolder(root: string): string {
  const trimmed = root.replace(/[/\\]+$/, '');
  const cut = Math.max(trimmed.lastIndexOf('/'), trimmed.lastIndexOf('\\'));
  return cut < 0 ? '' : trimmed.slice(0, cut);
}

/** What `sourceHost` is made from; the page's channel and commands by default. */
export interface SourceHostOptions {
  channel?: HostChannel;
  commands?: SourceCommands;
  git?: GitOps;
  /** The answer of `source_info` when the page asked for it already. */
  info?: Promise<SourceInfo>;
}

/** Asks the program which folder this window works on and binds everything to it. */
export async function sourceHost(options: SourceHostOptions = {}): Promise<SourceHost> {
  const channel = options.channel ?? hostChannel();
  const commands = options.commands ?? createSourceCommands(() => channel);
  const info = await (options.info ?? commands.sourceInfo());
  const root = info.root;
  return {
    root,
    name: info.name,
    selfTest: info.selfTest,
    fs: hostBookFs(root, channel),
    git: options.git ?? sourceGitOps(channel),
    async siblings() {
      const parent = parentFolder(root);
      const names = await commands.sourceSiblings();
      return names.map((name) => hostBookFs(`${parent}/${name}`, channel, name));
    },
    async watch(callback) {
      // Listening first, so a batch sent right after the watch starts is not missed.
      const stop = await commands.onSourceChanged(callback);
      try {
        await commands.sourceWatch();
      } catch (e) {
        stop();
        throw e;
      }
      return stop;
    },
    report: (result) => commands.selfTestReport(result),
    progress: (event) => commands.selfTestProgress(event),
  };
}
