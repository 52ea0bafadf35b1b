import { execFileSync, spawn } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  rmSync,
  symlinkSync,
  truncateSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { MAX_FILE_BYTES, MAX_TEXT_BYTES, nodeBookFs } from './node-book-fs';

const temps: string[] = [];
afterEach(() => {
  for (const t of temps.splice(0)) rmSync(t, { recursive: true, force: true });
});

/** A book folder beside an outside folder, in a fresh temporary folder. */
function bookBesideOutside() {
  const root = mkdtempSync(join(tmpdir(), 'fenn-nodefs-'));
  temps.push(root);
  const book = join(root, 'book');
  const outside = join(root, 'outside');
  mkdirSync(book);
  mkdirSync(outside);
  writeFileSync(join(outside, 'private.md'), "the user's own file");
  return { book, outside };
}

describe('the command-line book folder against hostile folders', () => {
  it.each([
    ['a folder that is a link out', 'chapters', 'chapters/new/deep/01-a.md'],
    ['a deeper folder that is a link out', 'chapters/drafts', 'chapters/drafts/new/01-a.md'],
  ])('refuses a write through %s before making anything outside', async (_, link, path) => {
    const { book, outside } = bookBesideOutside();
    mkdirSync(join(book, link, '..'), { recursive: true });
    symlinkSync(outside, join(book, link));
    await expect(nodeBookFs(book).writeText(path, '# A\n')).rejects.toThrow(`"${path}" leads out of the book folder`);
    expect(readdirSync(outside)).toEqual(['private.md']);
  });

  it('refuses to list a folder that is a link out, and still lists one that stays inside', async () => {
    const { book, outside } = bookBesideOutside();
    mkdirSync(join(book, 'real'));
    writeFileSync(join(book, 'real', 'a.md'), 'a');
    symlinkSync(outside, join(book, 'chapters'));
    symlinkSync(join(book, 'real'), join(book, 'inner'));
    const fs = nodeBookFs(book);
    await expect(fs.list('chapters')).rejects.toThrow('"chapters" is a link out of the book folder');
    expect(await fs.list('inner')).toEqual([{ name: 'a.md', kind: 'file' }]);
    await fs.writeText('inner/b.md', 'b');
    expect(readdirSync(join(book, 'real')).sort()).toEqual(['a.md', 'b.md']);
  });

  it.each([
    ['book.yml', 'readText' as const, MAX_TEXT_BYTES],
    ['data/table.csv', 'readBytes' as const, MAX_FILE_BYTES],
  ])('refuses a 1 GiB sparse %s by its size, before reading it', async (path, read, cap) => {
    const { book } = bookBesideOutside();
    mkdirSync(join(book, 'data'));
    writeFileSync(join(book, path), '');
    truncateSync(join(book, path), 2 ** 30);
    await expect(nodeBookFs(book)[read](path)).rejects.toThrow(
      `"${path}" is larger than ${cap / 2 ** 20} MiB, more than the editor reads`,
    );
  });

  it('reads a FIFO named book.yml as empty instead of waiting for a writer', async () => {
    const { book } = bookBesideOutside();
    const fifo = join(book, 'book.yml');
    execFileSync('mkfifo', [fifo]);
    // A writer that shows up only after a long while: a read that waits gets its text, one
    // that does not wait gets nothing. Either way the test cannot hang.
    const late = spawn('sh', ['-c', `sleep 60; printf 'title: late' > '${fifo}'`], { stdio: 'ignore' });
    try {
      expect(await nodeBookFs(book).readText('book.yml')).toBe('');
    } finally {
      late.kill();
    }
    expect(existsSync(fifo)).toBe(true);
  }, 120_000);

  it('writes nothing outside while a folder is swapped for a link out and back, over and over', async () => {
    const { book, outside } = bookBesideOutside();
    mkdirSync(join(book, 'chapters'));
    // Another program swaps the folder and a link out, each for the other in one step, as fast as it can.
    symlinkSync('../outside', join(book, 'swap'));
    const swap = [
      'import ctypes',
      'libc = ctypes.CDLL(None, use_errno=True)',
      'while True:',
      "  libc.renameat2(-100, b'chapters', -100, b'swap', 2)",
    ].join('\n');
    const swapper = spawn('python3', ['-c', swap], { cwd: book, stdio: 'ignore' });
    const fs = nodeBookFs(book);
    let written = 0;
    try {
      const until = Date.now() + 3000;
      for (let i = 0; Date.now() < until; i++) {
        try {
          await fs.writeText(`chapters/${i % 50}.md`, `# ${i}\n`);
          written += 1;
        } catch {
          // Refused while the link stood: the one right answer then.
        }
      }
      // Still swapping at the end: the writes raced it all along.
      expect(swapper.exitCode).toBeNull();
    } finally {
      swapper.kill();
    }
    expect(written).toBeGreaterThan(0);
    expect(readdirSync(outside)).toEqual(['private.md']);
  }, 120_000);
});
