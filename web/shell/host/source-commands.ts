// The editor window's own commands: which folder it works on, its sibling editions, the folder
// watch and its change event, and the two self-test commands an editor self-test reports through.
import { hostChannel, type HostChannel, type Unlisten } from './channel';

/** Sent to an editor window with each batch of changed book-relative paths. */
export const EVENT_SOURCE_CHANGED = 'fenn://source-changed';

/** What `source_info` answers for the calling editor window. */
export interface SourceInfo {
  root: string;
  name: string;
  selfTest: boolean;
}

/** The text of a command's rejection: the native sentence, or an error's message. */
export function rejectionText(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value instanceof Error) return value.message;
  return String(value);
}

/** The typed wrappers of the editor window's commands. */
export type SourceCommands = ReturnType<typeof createSourceCommands>;

/** Builds the editor window's command wrappers; a failed command rejects with an error holding its sentence. */
export function createSourceCommands(channelOf: () => HostChannel = hostChannel) {
  const call = async (command: string, args?: Record<string, unknown>): Promise<unknown> => {
    try {
      return await channelOf().invoke(command, args);
    } catch (e) {
      throw new Error(rejectionText(e));
    }
  };
  return {
    async sourceInfo(): Promise<SourceInfo> {
      const info = (await call('source_info')) as Partial<SourceInfo>;
      return { root: String(info.root ?? ''), name: String(info.name ?? ''), selfTest: info.selfTest === true };
    },
    async sourceSiblings(): Promise<string[]> {
      const names = await call('source_siblings');
      return Array.isArray(names) ? names.map(String) : [];
    },
    async sourceWatch(): Promise<void> {
      await call('source_watch');
    },
    /** Calls the callback with the paths of each change batch. */
    onSourceChanged(callback: (paths: string[]) => void): Promise<Unlisten> {
      return channelOf().listen<{ paths?: unknown }>(EVENT_SOURCE_CHANGED, (e) => {
        const paths = e.payload?.paths;
        callback(Array.isArray(paths) ? paths.map(String) : []);
      });
    },
    async selfTestReport(result: unknown): Promise<null> {
      await call('self_test_report', { result });
      return null;
    },
    async selfTestProgress(event: unknown): Promise<null> {
      await call('self_test_progress', { event });
      return null;
    },
  };
}

/** The page's editor-window commands. */
export const sourceCommands: SourceCommands = createSourceCommands();
