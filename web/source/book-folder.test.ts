import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync, readFileSync, readdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { readBookFolder } from './book-folder';
import { hostBookFs } from './book-fs';
import { nodeBookFs, nodeSiblings } from './node-book-fs';
import { memoryBookFs } from './testing';
import type { HostChannel } from '../shell/host/channel';

const temps: string[] = [];
afterEach(() => {
  for (const t of temps.splice(0)) rmSync(t, { recursive: true, force: true });
});
function tempDir(): string {
  const dir = mkdtempSync(join(tmpdir(), 'fenn-folder-'));
  temps.push(dir);
  return dir;
}

describe('readBookFolder over a real folder', () => {
  it('reads chapters in code-unit order and explains what it skips, following links only inside the book', async () => {
    const root = tempDir();
    const book = join(root, 'book');
    mkdirSync(join(book, 'chapters', '__pycache__'), { recursive: true });
    mkdirSync(join(book, 'chapters', 'drafts'));
    writeFileSync(join(root, 'secret.md'), "the user's own file");
    writeFileSync(join(book, 'book.yml'), 'id: org.example.b\n');
    writeFileSync(join(book, 'chapters', '9-a.md'), '# Nine');
    writeFileSync(join(book, 'chapters', '10-b.md'), '# Ten');
    writeFileSync(join(book, 'chapters', 'Intro.MD'), '# Intro');
    writeFileSync(join(book, 'chapters', 'notes.txt'), 'notes');
    writeFileSync(join(book, 'chapters', '.hidden.md'), 'hidden');
    symlinkSync(join(book, 'chapters', 'gone.md'), join(book, 'chapters', '03-x.md'));
    symlinkSync(join(book, 'chapters', 'gone.txt'), join(book, 'chapters', '03-x.txt'));
    symlinkSync(join(root, 'secret.md'), join(book, 'chapters', '04-out.md'));
    symlinkSync(join(book, 'chapters', '9-a.md'), join(book, 'chapters', '11-alias.md'));
    symlinkSync(join(book, 'chapters', 'drafts'), join(book, 'chapters', '12-dir.md'));

    const folder = await readBookFolder(book, nodeBookFs(book));
    expect(folder.chapters.map((c) => [c.path, c.content])).toEqual([
      ['chapters/10-b.md', '# Ten'],
      ['chapters/11-alias.md', '# Nine'],
      ['chapters/9-a.md', '# Nine'],
    ]);
    expect(folder.skipped).toEqual([
      { path: 'chapters/03-x.md', kind: 'unreadable', detail: 'it is a symbolic link to a file that does not exist' },
      {
        path: 'chapters/04-out.md',
        kind: 'unreadable',
        detail: '"chapters/04-out.md" is a link out of the book folder',
      },
      { path: 'chapters/12-dir.md', kind: 'folder' },
      { path: 'chapters/Intro.MD', kind: 'not-md' },
      { path: 'chapters/drafts', kind: 'folder' },
    ]);
    expect(folder.manifest).toEqual({ path: 'book.yml', content: 'id: org.example.b\n' });
    expect(folder.graph).toBeUndefined();
    expect(folder.lock).toBeUndefined();
  });

  it('refuses paths that leave the folder and a book.yml linked from outside', async () => {
    const root = tempDir();
    const book = join(root, 'book');
    mkdirSync(book);
    writeFileSync(join(root, 'other.yml'), 'x: 1');
    symlinkSync(join(root, 'other.yml'), join(book, 'book.yml'));
    const fs = nodeBookFs(book);
    await expect(fs.readText('../other.yml')).rejects.toThrow('"../other.yml" leaves the book folder');
    await expect(fs.readText('/etc/passwd')).rejects.toThrow('"/etc/passwd" is not a path inside the book folder');
    await expect(readBookFolder(book, fs)).rejects.toThrow('"book.yml" is a link out of the book folder');
    expect(await fs.kind('book.yml')).toBe('link');
    expect(await fs.readBytes('missing.bin')).toBeUndefined();
    expect(await fs.list('nowhere')).toBeUndefined();
  });

  it('writes through a temporary file, creating folders, and finds sibling editions', async () => {
    const root = tempDir();
    const book = join(root, 'en');
    mkdirSync(book);
    mkdirSync(join(root, 'de'));
    writeFileSync(join(root, 'de', 'book.yml'), 'id: x');
    mkdirSync(join(root, '.hidden'));
    writeFileSync(join(root, '.hidden', 'book.yml'), 'id: x');
    mkdirSync(join(root, 'notes'));
    const fs = nodeBookFs(book);
    await fs.writeText('editorial/status.yml', 'a: 1\n');
    expect(readFileSync(join(book, 'editorial', 'status.yml'), 'utf8')).toBe('a: 1\n');
    expect(readdirSync(join(book, 'editorial'))).toEqual(['status.yml']);
    expect((await nodeSiblings(book)).map((s) => s.dir)).toEqual([join(root, 'de')]);
  });
});

describe('readBookFolder over an in-memory folder', () => {
  it('reads a book without a chapters folder as no chapters', async () => {
    const folder = await readBookFolder('/b', memoryBookFs({ 'book.yml': 'a', 'graph.yml': 'b', 'fenn.lock': 'c' }));
    expect(folder.chapters).toEqual([]);
    expect([folder.manifest?.content, folder.graph?.content, folder.lock?.content]).toEqual(['a', 'b', 'c']);
  });

  it('turns a chapter that fails to read into a skipped entry and a vanished one into "no longer there"', async () => {
    const fs = memoryBookFs({ 'chapters/01-a.md': 'a', 'chapters/02-b.md': 'b' });
    const readText = fs.readText;
    fs.readText = async (path) => {
      if (path === 'chapters/01-a.md') throw new Error('permission denied');
      if (path === 'chapters/02-b.md') return undefined;
      return readText(path);
    };
    const folder = await readBookFolder('/b', fs);
    expect(folder.skipped).toEqual([
      { path: 'chapters/01-a.md', kind: 'unreadable', detail: 'permission denied' },
      { path: 'chapters/02-b.md', kind: 'unreadable', detail: 'it is no longer there' },
    ]);
  });
});

describe('hostBookFs', () => {
  function channel(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
    const calls: [string, unknown][] = [];
    const host = {
      invoke: async (command: string, args?: Record<string, unknown>) => {
        calls.push([command, args]);
        return answers[command](args ?? {});
      },
    } as unknown as HostChannel;
    return { host, calls };
  }

  it('sends each operation as its command and maps the answers', async () => {
    const { host, calls } = channel({
      source_read_text: () => null,
      source_read_bytes: () => {
        throw 'missing';
      },
      source_list: () => [{ name: 'a.md', kind: 'file' }],
      source_kind: () => null,
      source_write_text: () => null,
    });
    const fs = hostBookFs('/books/en', host, undefined);
    expect(await fs.readText('book.yml')).toBeUndefined();
    expect(await fs.readBytes('assets/x.png')).toBeUndefined();
    expect(await fs.list('chapters')).toEqual([{ name: 'a.md', kind: 'file' }]);
    expect(await fs.kind('nothing')).toBeUndefined();
    await fs.writeText('chapters/a.md', 'text');
    expect(calls).toEqual([
      ['source_read_text', { path: 'book.yml' }],
      ['source_read_bytes', { path: 'assets/x.png' }],
      ['source_list', { path: 'chapters' }],
      ['source_kind', { path: 'nothing' }],
      ['source_write_text', { path: 'chapters/a.md', text: 'text' }],
    ]);
  });

  it('reads a sibling edition with its folder, raises other errors and refuses writes before sending', async () => {
    const { host, calls } = channel({
      source_read_bytes: () => {
        throw '"x.png" is a link out of the book folder';
      },
      source_read_text: () => 'hallo',
    });
    const fs = hostBookFs('/books/de', host, 'de');
    expect(await fs.readText('book.yml')).toBe('hallo');
    await expect(fs.readBytes('x.png')).rejects.toThrow('"x.png" is a link out of the book folder');
    await expect(fs.writeText('a', 'b')).rejects.toThrow('the de edition is read only here');
    expect(calls).toEqual([
      ['source_read_text', { path: 'book.yml', folder: 'de' }],
      ['source_read_bytes', { path: 'x.png', folder: 'de' }],
    ]);
  });
});
