import { describe, expect, it } from 'vitest';
import { changeNotices } from './change-notice';

const disk: Record<string, string> = {
  'chapters/a.md': 'saved by the window',
  'chapters/b.md': 'typed elsewhere',
  'book.yml': 'title: T',
};
const readText = async (path: string) => {
  if (path === 'chapters/broken.md') throw new Error('unreadable');
  return disk[path];
};

describe('change notices', () => {
  it.each([
    [
      "the window's own save",
      ['chapters/a.md'],
      { 'chapters/a.md': 'saved by the window' },
      [{ kind: 'book', files: ['chapters/a.md'], self: true }],
    ],
    [
      'a save changed again elsewhere',
      ['chapters/a.md'],
      { 'chapters/a.md': 'an older text' },
      [{ kind: 'book', files: ['chapters/a.md'], self: false }],
    ],
    [
      'an own save beside another file',
      ['book.yml', 'chapters/a.md'],
      { 'chapters/a.md': 'saved by the window' },
      [{ kind: 'book', files: ['book.yml', 'chapters/a.md'], self: false }],
    ],
    ['another editor', ['chapters/b.md'], {}, [{ kind: 'book', files: ['chapters/b.md'], self: false }]],
    [
      'a file that cannot be read',
      ['chapters/broken.md'],
      { 'chapters/broken.md': 'x' },
      [{ kind: 'book', files: ['chapters/broken.md'], self: false }],
    ],
    ['editorial files only', ['editorial/status.yml'], {}, [{ kind: 'editorial' }]],
    [
      'editorial and book files',
      ['editorial/comments/a.yml', 'chapters/b.md'],
      {},
      [{ kind: 'editorial' }, { kind: 'book', files: ['chapters/b.md'], self: false }],
    ],
  ])('%s', async (_, paths, own, expected) => {
    expect(await changeNotices(paths, new Map(Object.entries(own)), readText)).toEqual(expected);
  });

  it('forgets an own write once it has come back', async () => {
    const own = new Map([['chapters/a.md', 'saved by the window']]);
    await changeNotices(['chapters/a.md'], own, readText);
    expect(own.size).toBe(0);
    // The same file changing again is no longer the window's own.
    expect(await changeNotices(['chapters/a.md'], own, readText)).toEqual([
      { kind: 'book', files: ['chapters/a.md'], self: false },
    ]);
  });
});
