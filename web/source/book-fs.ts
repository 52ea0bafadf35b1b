// The one small interface through which the compiler, the checks and the editor read and
// write a book source folder, and its editor-window form over the program's commands.
import type { HostChannel } from '../shell/host/channel';

/** What a folder entry is; links are reported as links, not followed. */
export type EntryKind = 'dir' | 'file' | 'link' | 'other';

/** One entry of a listed folder; `target` is what a link points at. */
export interface FolderEntry {
  readonly name: string;
  readonly kind: EntryKind;
  readonly target?: 'dir' | 'file' | 'other' | 'missing';
}

/** A book folder's files, by "/"-separated paths relative to the folder; missing reads as undefined. */
export interface BookFs {
  readonly dir: string;
  readText(path: string): Promise<string | undefined>;
  readBytes(path: string): Promise<Uint8Array | undefined>;
  list(path: string): Promise<FolderEntry[] | undefined>;
  kind(path: string): Promise<EntryKind | undefined>;
  writeText(path: string, text: string): Promise<void>;
}

function rejectionText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

const orUndefined = <T>(value: T | null | undefined): T | undefined => (value === null ? undefined : value);

/** Bytes from a raw command answer, whichever binary shape the channel hands back. */
function asBytes(value: unknown): Uint8Array {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (Array.isArray(value)) return Uint8Array.from(value as number[]);
  throw new Error('the program answered something other than bytes');
}

/**
 * The editor window's BookFs: each operation is one source command; a sibling edition
 * (`folder`) is read through the same commands and refuses writes before sending any.
 */
export function hostBookFs(dir: string, channel: HostChannel, folder?: string): BookFs {
  const args = (path: string): Record<string, unknown> => (folder === undefined ? { path } : { path, folder });
  return {
    dir,
    readText: async (path) => orUndefined((await channel.invoke('source_read_text', args(path))) as string | null),
    readBytes: async (path) => {
      try {
        return asBytes(await channel.invoke('source_read_bytes', args(path)));
      } catch (e) {
        const text = rejectionText(e);
        if (text === 'missing') return undefined;
        throw new Error(text);
      }
    },
    list: async (path) => orUndefined((await channel.invoke('source_list', args(path))) as FolderEntry[] | null),
    kind: async (path) => orUndefined((await channel.invoke('source_kind', args(path))) as EntryKind | null),
    writeText: async (path, text) => {
      if (folder !== undefined) throw new Error(`the ${folder} edition is read only here`);
      await channel.invoke('source_write_text', { path, text });
    },
  };
}
