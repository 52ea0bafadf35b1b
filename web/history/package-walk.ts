// A book folder as its package would hold it: which files of graders/, scenes/, data/ and
// assets/ a build packs (with their bytes), whether one referenced file would be packed,
// and the file and function a grader reference names.
import { layoutProblem, pathProblem } from '../reader/package/rules.mjs';
import { type Diagnostic, diagnostic } from './diagnostic';
import type { BookFs } from '../source/book-fs';

/** The folders a package copies from the book folder, in walk order. */
export const PACKAGE_FOLDERS = ['graders', 'scenes', 'data', 'assets'] as const;

/** Whether a file or folder name is left out of every package. */
export const isHiddenName = (name: string): boolean => name.startsWith('.') || name === '__pycache__';

/** What the package walk found: the files with their bytes in walk order, and what it refused. */
export interface PackageWalk {
  readonly files: ReadonlyMap<string, Uint8Array>;
  readonly diagnostics: readonly Diagnostic[];
}

/** Whether a referenced file would be packed: included, missing, or excluded with a reason. */
export type PackagedFate = { readonly fate: 'included' } | { readonly fate: 'missing' } | ExcludedFate;

/** A referenced file the package would leave out, and why. */
export interface ExcludedFate {
  readonly fate: 'excluded';
  readonly reason: string;
}

/** The file and function a grader reference names. */
export interface GraderReference {
  readonly file: string;
  readonly function: string;
}

const byCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

const buildFile = (file: string, message: string, fix: string): Diagnostic =>
  diagnostic({ severity: 'error', rule: 'build-file', file, message, fix });

/** The package path and layout rules' reason against a book path, or undefined. */
function packagingProblem(path: string): string | undefined {
  return pathProblem(path) ?? layoutProblem(path);
}

/** Walks the package folders and reads every file a build would pack. */
export async function packageFiles(fs: BookFs): Promise<PackageWalk> {
  const files = new Map<string, Uint8Array>();
  const diagnostics: Diagnostic[] = [];
  const walk = async (folder: string): Promise<void> => {
    const entries = [...((await fs.list(folder)) ?? [])].sort((a, b) => byCodeUnits(a.name, b.name));
    for (const entry of entries) {
      if (isHiddenName(entry.name)) continue;
      const path = `${folder}/${entry.name}`;
      if (entry.kind === 'link') {
        diagnostics.push(
          buildFile(
            path,
            `${path} is a symbolic link; a package holds only files inside the book folder`,
            'replace the link with a copy of the file',
          ),
        );
      } else if (entry.kind === 'dir') {
        await walk(path);
      } else if (entry.kind !== 'file') {
        diagnostics.push(buildFile(path, `${path} is not a regular file`, 'remove it from the book folder'));
      } else {
        const reason = packagingProblem(path);
        if (reason !== undefined) {
          diagnostics.push(
            buildFile(
              path,
              `${path} cannot be packaged: ${reason}`,
              "rename the file using letters, digits, '-', '_' and '.'",
            ),
          );
          continue;
        }
        const bytes = await fs.readBytes(path);
        // A file that vanished between the listing and the read is simply not packed.
        if (bytes !== undefined) files.set(path, bytes);
      }
    }
  };
  for (const folder of PACKAGE_FOLDERS) {
    const kind = await fs.kind(folder);
    if (kind === undefined) continue;
    if (kind === 'dir') {
      await walk(folder);
    } else {
      diagnostics.push(
        buildFile(
          folder,
          `${folder} is not a folder${kind === 'link' ? ' (it is a symbolic link)' : ''}`,
          `make ${folder}/ a plain folder inside the book`,
        ),
      );
    }
  }
  return { files, diagnostics };
}

/** The packed files under data/, by their names inside data/. */
export function dataFiles(files: ReadonlyMap<string, Uint8Array>): Map<string, Uint8Array> {
  const out = new Map<string, Uint8Array>();
  for (const [path, bytes] of files) if (path.startsWith('data/')) out.set(path.slice('data/'.length), bytes);
  return out;
}

/** Whether the package would hold the file at this book path, and if not, why. */
export async function packagedFate(fs: BookFs, path: string): Promise<PackagedFate> {
  const segments = path.split('/');
  if (segments.length < 2 || !(PACKAGE_FOLDERS as readonly string[]).includes(segments[0])) {
    return { fate: 'excluded', reason: 'it is not inside graders/, scenes/, data/, assets/' };
  }
  const pathReason = pathProblem(path);
  if (pathReason !== undefined) return { fate: 'excluded', reason: pathReason };
  const hidden = segments.find(isHiddenName);
  if (hidden !== undefined) {
    return { fate: 'excluded', reason: `"${hidden}" is hidden or a cache folder, and the package leaves those out` };
  }
  const layoutReason = layoutProblem(path);
  if (layoutReason !== undefined) return { fate: 'excluded', reason: layoutReason };
  for (let i = 1; i <= segments.length; i++) {
    const prefix = segments.slice(0, i).join('/');
    const kind = await fs.kind(prefix);
    if (kind === undefined) return { fate: 'missing' };
    if (kind === 'link') {
      return {
        fate: 'excluded',
        reason: `${prefix} is a symbolic link; a package holds only files inside the book folder`,
      };
    }
    if (i < segments.length && kind !== 'dir') return { fate: 'missing' };
    if (i === segments.length && kind !== 'file') {
      return { fate: 'excluded', reason: kind === 'dir' ? `${path} is a folder` : `${path} is not a regular file` };
    }
  }
  return { fate: 'included' };
}

const IDENTIFIER = /^[A-Za-z_][A-Za-z0-9_]*$/;

/** The file and function of "graders/FILE.py::FUNCTION", or undefined when the text is no grader reference. */
export function graderReference(text: string): GraderReference | undefined {
  const at = text.lastIndexOf('::');
  if (at <= 0) return undefined;
  const file = text.slice(0, at).trim();
  const fn = text.slice(at + 2).trim();
  const segments = file.split('/');
  if (!file.endsWith('.py') || segments[0] !== 'graders') return undefined;
  if (segments.some((s) => s === '' || s.startsWith('.'))) return undefined;
  if (!IDENTIFIER.test(fn)) return undefined;
  return { file, function: fn };
}
