import { describe, expect, it } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import type { Chapter } from '../package/book';
import type { ContentNode } from '../package/content';
import { buildOutlines, chapterName, chapterShort, chapterSlug, chapterWithTitle } from './outlines';
import { contentsGroups, partOf } from './contents';
import { daysText } from './days';

const heading = (depth: number, text: string): ContentNode => ({
  type: 'heading',
  depth,
  children: [{ type: 'text', value: text }],
});
const chapter = (file: string, ...children: ContentNode[]): Chapter => ({ file, children });
const RESERVED = ['review', 'progress'];

describe('chapter slugs', () => {
  it.each([
    ['chapters/01-intro.md', 'intro'],
    ['02_Über den Weg.md', 'uber-den-weg'],
    ['chapters/007.md', '007'],
    ['chapters/...md', 'chapter'],
  ])('%s', (file, slug) => {
    expect(chapterSlug(file)).toBe(slug);
  });

  it('keeps the addresses of the views free and makes every slug unique', () => {
    const outlines = buildOutlines(
      [chapter('01-intro.md'), chapter('intro.md'), chapter('review.md'), chapter('progress.md')],
      RESERVED,
      undefined,
      undefined,
      1,
    );
    expect(outlines.map((o) => o.slug)).toEqual(['intro', 'intro-2', 'review-2', 'progress-2']);
  });
});

describe('outlines', () => {
  it('takes the title, the sections and code use from the content', () => {
    const [o] = buildOutlines(
      [
        chapter('c/01-speed.md', heading(1, 'Speed'), heading(2, 'Average'), heading(4, 'Aside'), heading(3, 'Units'), {
          type: 'fenn:exercise',
          id: 'a',
          grader: 'graders/a.py::g',
        }),
      ],
      RESERVED,
      undefined,
      undefined,
      1,
    );
    expect(o.title).toBe('Speed');
    expect(o.titleId).toBe('speed');
    expect(o.sections).toEqual([
      { id: 'average', title: 'Average', depth: 2 },
      { id: 'units', title: 'Units', depth: 3 },
    ]);
    expect(o.usesCode).toBe(true);
    expect(o.number).toBe(1);
  });

  it('falls back to the file name without a title and numbers around front and back matter', () => {
    const outlines = buildOutlines(
      [chapter('c/preface.md'), chapter('c/a.md', heading(1, 'A')), chapter('c/b.md'), chapter('c/appendix.md')],
      RESERVED,
      ['preface', 'appendix'],
      { b: 7 },
      3,
    );
    expect(outlines.map((o) => [o.title, o.number, o.usesCode])).toEqual([
      ['preface.md', undefined, false],
      ['A', 3, false],
      ['b.md', 7, false],
      ['appendix.md', undefined, false],
    ]);
    expect(chapterName(outlines[1], DEFAULT_WORDS)).toBe('Chapter 3');
    expect(chapterName(outlines[0], DEFAULT_WORDS)).toBe('preface.md');
    expect(chapterShort(outlines[1], DEFAULT_WORDS)).toBe('Ch 3');
    expect(chapterWithTitle(outlines[1], ': ', DEFAULT_WORDS)).toBe('Chapter 3: A');
  });
});

describe('contents groups', () => {
  const book = (files: string[], unnumbered: string[]) =>
    buildOutlines(
      files.map((f) => chapter(`c/${f}.md`, heading(1, f))),
      RESERVED,
      unnumbered,
      undefined,
      1,
    );
  const shape = (groups: ReturnType<typeof contentsGroups>) =>
    groups.map((g) => ({
      kind: g.front ? 'front' : g.back ? 'back' : g.number ? `part ${g.number}` : 'main',
      entries: g.entries.map((e) => (e.kind === 'chapter' ? e.chapter.outline.title : `coming ${e.coming.number}`)),
    }));

  it('puts the preface in front, the appendix at the back and an interlude nowhere', () => {
    const outlines = book(
      ['preface', 'one', 'two', 'interlude', 'three', 'appendix'],
      ['preface', 'interlude', 'appendix'],
    );
    expect(shape(contentsGroups(outlines, undefined, []))).toEqual([
      { kind: 'front', entries: ['preface'] },
      { kind: 'main', entries: ['one', 'two', 'three'] },
      { kind: 'back', entries: ['appendix'] },
    ]);
  });

  it('interleaves announced chapters by number', () => {
    const outlines = book(['one', 'two'], []);
    expect(
      shape(
        contentsGroups(outlines, undefined, [
          { number: 4, title: 'Four' },
          { number: 3, title: 'Three' },
        ]),
      ),
    ).toEqual([{ kind: 'main', entries: ['one', 'two', 'coming 3', 'coming 4'] }]);
  });

  it('puts everything in front when nothing is numbered', () => {
    const outlines = book(['a', 'b'], ['a', 'b']);
    expect(shape(contentsGroups(outlines, undefined, []))).toEqual([{ kind: 'front', entries: ['a', 'b'] }]);
  });

  it('groups by parts, with chapters of no part last', () => {
    const outlines = book(['preface', 'one', 'two', 'three', 'four'], ['preface']);
    const parts = [
      { title: 'Empty', chapters: [] },
      { title: 'Motion', chapters: ['one', 'two'] },
      { title: 'Later', chapters: ['three', 'soon'] },
    ];
    const groups = contentsGroups(outlines, parts, [{ number: 5, title: 'Soon', id: 'soon' }]);
    expect(shape(groups)).toEqual([
      { kind: 'front', entries: ['preface'] },
      { kind: 'part 2', entries: ['one', 'two'] },
      { kind: 'part 3', entries: ['three', 'coming 5'] },
      { kind: 'main', entries: ['four'] },
    ]);
    expect(partOf(groups, 2)?.title).toBe('Motion');
    expect(partOf(groups, 4)).toBeUndefined();
  });
});

describe('daysText', () => {
  const now = new Date(2026, 2, 10, 22, 0).getTime();
  it.each([
    [now - 1, 'now'],
    [new Date(2026, 2, 10, 23, 0).getTime(), 'later today'],
    [new Date(2026, 2, 11, 1, 0).getTime(), 'tomorrow'],
    [new Date(2026, 2, 14, 1, 0).getTime(), 'in 4 days'],
  ])('%d', (time, text) => {
    expect(daysText(time, now, DEFAULT_WORDS)).toBe(text);
  });
});
