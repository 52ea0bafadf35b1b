// Every file of a source folder the preview needs, read over its file system without compiling:
// the chapters and configuration for the compiler, and the assets, data and graders the preview
// book carries. Kept apart from the compiler so a window can start reading before that loads.
import { base64Encode } from '../reader/package/encoding';
import { type BookFolder, byCodeUnits, readBookFolder } from './book-folder';
import type { BookFs } from './book-fs';

/** What the preview book carries beside the compiled chapters. */
export interface PreviewExtras {
  /** Path under graders/ to Python source. */
  readonly graders: Readonly<Record<string, string>>;
  /** Path starting assets/ to base64 bytes. */
  readonly assets: Readonly<Record<string, string>>;
  /** Path under data/ (without "data/") to base64 bytes. */
  readonly data: Readonly<Record<string, string>>;
}

/** A folder read for the preview: the compiler's texts and the files carried beside them. */
export interface PreviewFiles {
  readonly folder: BookFolder;
  readonly extras: PreviewExtras;
}

/** Every file under a folder, depth first in code-unit order, hidden names and __pycache__ passed over. */
export async function walkFiles(
  fs: BookFs,
  folder: string,
  keep: (name: string) => boolean = () => true,
): Promise<string[]> {
  const out: string[] = [];
  const visit = async (path: string) => {
    let entries;
    try {
      entries = await fs.list(path);
    } catch {
      return;
    }
    for (const entry of [...(entries ?? [])].sort((a, b) => byCodeUnits(a.name, b.name))) {
      if (entry.name.startsWith('.') || entry.name === '__pycache__') continue;
      const child = `${path}/${entry.name}`;
      const kind = entry.kind === 'link' ? entry.target : entry.kind;
      if (kind === 'dir') await visit(child);
      else if (kind === 'file' && keep(entry.name)) out.push(child);
    }
  };
  await visit(folder);
  return out;
}

/** The files' contents by key, asked for all at once; a file that cannot be read is left out. */
async function readAll(
  paths: readonly string[],
  read: (path: string) => Promise<string | undefined>,
  key: (path: string) => string,
): Promise<Record<string, string>> {
  const texts = await Promise.all(paths.map((path) => read(path).catch(() => undefined)));
  const out: Record<string, string> = {};
  paths.forEach((path, i) => {
    const text = texts[i];
    if (text !== undefined) out[key(path)] = text;
  });
  return out;
}

/** The assets, data and graders of the folder (an unreadable grader is left out: the checks report it). */
export async function readPreviewExtras(fs: BookFs): Promise<PreviewExtras> {
  const bytes = async (path: string) => {
    const read = await fs.readBytes(path);
    return read === undefined ? undefined : base64Encode(read);
  };
  const [assets, data, graders] = await Promise.all([
    walkFiles(fs, 'assets').then((paths) => readAll(paths, bytes, (p) => p)),
    walkFiles(fs, 'data').then((paths) => readAll(paths, bytes, (p) => p.slice('data/'.length))),
    walkFiles(fs, 'graders', (name) => name.endsWith('.py')).then((paths) =>
      readAll(
        paths.sort(byCodeUnits),
        (p) => fs.readText(p),
        (p) => p,
      ),
    ),
  ]);
  return { assets, data, graders };
}

/** Reads the folder's chapters and configuration and the files carried beside them, all at once. */
export async function readPreviewFiles(dir: string, fs: BookFs): Promise<PreviewFiles> {
  const [folder, extras] = await Promise.all([readBookFolder(dir, fs), readPreviewExtras(fs)]);
  return { folder, extras };
}
