// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { fakeChannel, nativeError } from '../shell/host/fake-channel';
import { startSource } from './source-start';

const FILES: Record<string, string> = {
  'book.yml': 'id: org.example.book\n',
  'graph.yml': 'concepts: {}\n',
  'chapters/01-a.md': '# A\n',
  'graders/g.py': 'def grade(): pass\n',
};

const entries = (folder: string) => {
  const names = new Set(
    Object.keys(FILES)
      .filter((p) => p.startsWith(`${folder}/`))
      .map((p) => p.slice(folder.length + 1).split('/')[0]),
  );
  return names.size === 0 ? null : [...names].map((name) => ({ name, kind: 'file' }));
};

describe('the editor window’s first reads', () => {
  it('reads every file the preview needs under the folder source_info names', async () => {
    const channel = fakeChannel({
      source_info: () => ({ root: '/books/a', name: 'A', selfTest: false }),
      source_list: (call: { args?: Record<string, unknown> }) => entries(String(call.args?.path)),
      source_read_text: (call: { args?: Record<string, unknown> }) => FILES[String(call.args?.path)] ?? null,
      source_read_bytes: nativeError('missing'),
    });
    const start = startSource(channel, 2);
    expect((await start.info).root).toBe('/books/a');
    const files = await start.files;
    expect(files.folder.dir).toBe('/books/a');
    expect(files.folder.chapters).toEqual([{ path: 'chapters/01-a.md', content: '# A\n' }]);
    expect(files.folder.manifest?.content).toBe(FILES['book.yml']);
    expect(files.extras.graders).toEqual({ 'graders/g.py': FILES['graders/g.py'] });
    // A page outside the program starts no worker: its chapters are compiled by the page.
    expect(await start.known).toEqual([]);
    expect(channel.calls.filter((c) => c.command === 'source_info')).toHaveLength(1);
  });

  it("passes the program's refusal on to whoever takes the reads over", async () => {
    const start = startSource(fakeChannel({ source_info: nativeError('this window has no book folder') }), 2);
    await expect(start.info).rejects.toThrow('this window has no book folder');
    await expect(start.files).rejects.toThrow('this window has no book folder');
    expect(await start.known).toEqual([]);
  });
});
