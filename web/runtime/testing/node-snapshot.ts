// Python start-up images for Node workers, kept on disk between runs. An image is good only for
// the Pyodide build and the worker code that made it, so its file name carries a hash of both;
// images of other builds are removed when a new one is written.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makePythonSnapshot } from '../python-snapshot';
import { RUNTIME_PROFILE } from '../profile';
import type { Preloaded } from '../worker-messages';
import { nodeWorkerScript, PYODIDE_FOLDER, REAL_PYTHON_TEST_MS, spawnNodeWorker } from './node-workers';

const RUNTIME_DIR = process.env.FENN_RUNTIME_DIR ?? join(dirname(fileURLToPath(import.meta.url)), '..');

/** The folder images are kept in: the repository's build folder, or FENN_PYTHON_IMAGES ("off": workers start fresh). */
export const IMAGE_FOLDER = process.env.FENN_PYTHON_IMAGES ?? join(RUNTIME_DIR, '..', '..', 'build', 'python-images');

const PREFIX = 'python-start-';
const made = new Map<string, Promise<Uint8Array>>();

/** The image file's name for this Pyodide and this worker code. */
export async function imageName(): Promise<string> {
  const pyodide = JSON.parse(readFileSync(join(PYODIDE_FOLDER, 'package.json'), 'utf8')).version as string;
  const hash = createHash('sha256')
    .update(`${RUNTIME_PROFILE.pyodide}\n${pyodide}\n`)
    .update(readFileSync(await nodeWorkerScript()))
    .digest('hex')
    .slice(0, 16);
  return `${PREFIX}${pyodide}-${hash}.img`;
}

/**
 * The Python start-up image for Node workers: read from the folder when this build made it
 * before, else taken in a worker of its own and written there (once per process however many
 * ask). A folder that cannot be written only means the image is made again next run.
 */
export function nodePythonSnapshot(folder = IMAGE_FOLDER): Promise<Uint8Array> {
  let image = made.get(folder);
  if (!image) {
    image = loadOrMake(folder);
    made.set(folder, image);
    // A failure is not kept: the next caller tries again.
    image.catch(() => made.delete(folder));
  }
  return image;
}

/** Preloads for a Node worker host: the start-up image, or nothing when it cannot be made (workers then start the long way). */
export function nodeSnapshotPreload(folder = IMAGE_FOLDER): () => Promise<Preloaded> {
  if (folder === 'off') return () => Promise.resolve({});
  return () =>
    nodePythonSnapshot(folder).then(
      (snapshot) => ({ snapshot }),
      () => ({}),
    );
}

async function loadOrMake(folder: string): Promise<Uint8Array> {
  const name = await imageName();
  const file = join(folder, name);
  try {
    return new Uint8Array(readFileSync(file));
  } catch {
    // Not made yet for this build.
  }
  const bytes = await makePythonSnapshot({
    handle: await spawnNodeWorker(),
    indexURL: PYODIDE_FOLDER,
    timeoutMs: REAL_PYTHON_TEST_MS,
  });
  try {
    mkdirSync(folder, { recursive: true });
    // Written aside and renamed, so a run reading the folder at the same time never sees half an image.
    const partial = `${file}.${process.pid}.part`;
    writeFileSync(partial, bytes);
    renameSync(partial, file);
    for (const other of readdirSync(folder))
      if (other.startsWith(PREFIX) && other !== name && !other.endsWith('.part'))
        rmSync(join(folder, other), { force: true });
  } catch {
    // Kept in memory for this run only.
  }
  return bytes;
}
