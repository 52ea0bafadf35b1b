import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import type { Diagnostic } from '../history/diagnostic';
import { compileChapter } from './chapter';
import { type ChapterNodes, bookIdsUnique, resolveReferences } from './references';

/** Compiles chapters (file name to lines) and resolves their references. */
function book(files: Record<string, string[]>, options: { front?: string[]; back?: string[]; first?: number } = {}) {
  const compiled: ChapterNodes[] = Object.entries(files).map(
    ([name, lines]) => compileChapter(lines.join('\n'), `chapters/${name}`).chapter,
  );
  const diagnostics: Diagnostic[] = [];
  const chapters = resolveReferences(compiled, diagnostics, options.front, options.back, options.first);
  return { chapters, diagnostics: diagnostics.map((d) => [d.rule, d.file, d.line, d.message, d.fix, d.directive]) };
}

/** Every node of a chapter of the given type, depth first. */
function all(nodes: readonly ContentNode[], type: string): ContentNode[] {
  return nodes.flatMap((n) => [...(n.type === type ? [n] : []), ...all((n.children as ContentNode[]) ?? [], type)]);
}
const refs = (chapter: ChapterNodes) => all(chapter.children, 'crossReference');
const refText = (ref: ContentNode) => ((ref.children as ContentNode[]) ?? []).map((c) => c.value).join('');

const exercise = (id: string, ...body: string[]) => [
  `::::{exercise} ${id}`,
  ':concepts: c',
  '',
  ...body,
  '',
  ':::{answer} number',
  ':id: a',
  ':expect: 1',
  ':::',
  ':::{solution}',
  'S.',
  ':::',
  '::::',
  '',
];

describe('numbering', () => {
  it('numbers figures, explores, images and exercises per chapter, skipping unnumbered places', () => {
    const { chapters, diagnostics } = book(
      {
        '01-front.md': ['# Front', '', ':::{figure} f.png', 'Cap.', ':::'],
        '02-one.md': ['# One', ...exercise('e-1')],
        '03-two.md': [
          '# Two',
          '',
          ':::{figure} a.png',
          'Cap.',
          ':::',
          '',
          '::::{explore} ex',
          ':params: a = 1',
          ':view: plane(0..1, 0..1)',
          '',
          ':::{figure} inner.png',
          'In.',
          ':::',
          '::::',
          '',
          ...exercise('e-2', '![b](b.png)', '', ':::{hint}', '![h](h.png)', ':::'),
        ],
      },
      { front: ['01-front'], first: 2 },
    );
    expect(diagnostics).toEqual([]);
    const [front, one, two] = chapters;
    expect(all(front.children, 'container')[0].enumerator).toBeUndefined();
    expect(all(one.children, 'fenn:exercise')[0].enumerator).toBe('2.1');
    expect(all(two.children, 'container').map((n) => n.enumerator)).toEqual(['3.1', undefined]);
    expect(all(two.children, 'fenn:explore')[0].enumerator).toBe('3.2');
    expect(all(two.children, 'image').map((n) => [n.url, n.enumerator])).toEqual([
      ['a.png', undefined],
      ['inner.png', undefined],
      ['b.png', '3.3'],
      ['h.png', undefined],
    ]);
    expect(all(two.children, 'fenn:exercise')[0].enumerator).toBe('3.1');
  });

  it('numbers labelled display formulas and fills {numref} texts', () => {
    const { chapters, diagnostics } = book({
      'a.md': [
        '# A',
        '',
        '$$ E = mc^2 $$ (eq-e)',
        '',
        '$$ x $$',
        '',
        '(fig-t)=',
        ':::{figure} t.png',
        'Cap.',
        ':::',
        '',
        'See {numref}`Figure %s <fig-t>`, {numref}`eq-e`, {eq}`eq-e` and {numref}`Exercise {number} <e-1>`.',
        ...exercise('e-1'),
      ],
    });
    expect(diagnostics).toEqual([]);
    const [chapter] = chapters;
    expect(all(chapter.children, 'math').map((m) => m.enumerator)).toEqual(['1.1', undefined]);
    const found = refs(chapter);
    expect(found.map(refText)).toEqual(['Figure 1.1', '', '', 'Exercise 1.1']);
    expect(found[0].target).toEqual({
      file: 'chapters/a.md',
      kind: 'figure',
      label: 'fig-t',
      enumerator: 'Figure 1.1',
      number: '1.1',
    });
    expect(found[1].target).toMatchObject({
      kind: 'equation',
      label: 'eq-e',
      tex: 'E = mc^2',
      enumerator: '(1.1)',
      number: '1.1',
    });
    const figure = all(chapter.children, 'container')[0];
    expect([figure.label, figure.identifier]).toEqual(['fig-t', 'fig-t']);
    expect(all(chapter.children, 'mystTarget')[0].attached).toBe(true);
  });

  it('gives a section target the heading text with its TeX, and an explore target its figure number', () => {
    const { chapters } = book({
      'a.md': [
        '(sec-1)=',
        '## Speed $v$ now',
        '',
        '(gas-fig)=',
        '::::{explore} gas',
        ':params: a = 1',
        ':view: plane(0..1, 0..1)',
        '::::',
        '',
        '{ref}`sec-1` and {numref}`gas`.',
      ],
    });
    const [section, explore] = refs(chapters[0]);
    expect(section.target).toEqual({ file: 'chapters/a.md', kind: 'section', label: 'sec-1', title: 'Speed v now' });
    expect(explore.target).toEqual({
      file: 'chapters/a.md',
      kind: 'explore',
      label: 'gas',
      title: 'gas',
      enumerator: 'Figure 1.1',
      number: '1.1',
    });
    expect(refText(explore)).toBe('');
  });
});

describe('resolution', () => {
  it('makes labels that differ only in case ambiguous, but not one registered twice for the same target', () => {
    const { diagnostics } = book({
      'a.md': [
        '(Intro)=',
        '# A',
        '',
        '(fig-x)=',
        ':::{figure} x.png',
        ':label: fig-x',
        'Cap.',
        ':::',
        '',
        '{ref}`intro` and {numref}`fig-x`',
      ],
      'b.md': ['(intro)=', '# B', '', '{ref}`Intro`'],
    });
    const message =
      'the reference to "intro" could mean 2 places: the section at chapters/a.md:1, the section at chapters/b.md:1';
    const fix = 'give each of them a label of its own (labels and block ids are unique in a book, ignoring case)';
    expect(diagnostics).toEqual([
      ['ref-ambiguous', 'chapters/a.md', 10, message, fix, 'ref'],
      ['ref-ambiguous', 'chapters/b.md', 4, message.replace('"intro"', '"Intro"'), fix, 'ref'],
    ]);
  });

  it('explains references into front and back matter', () => {
    const { chapters, diagnostics } = book(
      {
        'intro.md': ['# Intro', '', '$$ a $$ (eq-front)'],
        'main.md': ['# Main', '', '{numref}`(%s) <eq-front>` {ref}`app-sec` {numref}`Figure %s <app-fig>`'],
        'appendix.md': ['(app-sec)=', '# Appendix', '', ':::{figure} a.png', ':label: app-fig', 'Cap.', ':::'],
      },
      { front: ['intro'], back: ['appendix.md'] },
    );
    expect(diagnostics).toEqual([
      [
        'front-ref',
        'chapters/main.md',
        3,
        'the reference to "eq-front" points into intro, which is front matter (book.yml front:): nothing in it is numbered or referred to',
        'name the front matter in words ("the prologue") instead of {numref}, or move the formula into Chapter 1 or a later chapter',
        'numref',
      ],
      [
        'back-ref',
        'chapters/main.md',
        3,
        'the reference to "app-fig" points to the figure in appendix, which is back matter (book.yml back:): nothing in it is numbered, so only its sections are referred to, by {ref}',
        'refer to the section it is in with {ref}`its-label` (a (label)= before the heading), or name it in words',
        'numref',
      ],
    ]);
    const [front, section, figure] = refs(chapters[1]);
    expect(front.children).toEqual([]);
    expect(section.target).toMatchObject({ kind: 'section', label: 'app-sec' });
    expect(refText(figure)).toBe('Figure');
  });

  it('explains a {numref} to a target without a number and a reference to nothing', () => {
    const { chapters, diagnostics } = book({
      'a.md': ['(intro)=', '## Getting started', '', '{numref}`(%s) <intro>` and {ref}`intor` and {ref}`zzz`'],
    });
    expect(diagnostics).toEqual([
      [
        'ref-no-number',
        'chapters/a.md',
        4,
        '{numref} puts a number in its words, but "intro" names the section "Getting started", which has no number (only figures, explores, exercises and labelled formulas are numbered)',
        'write {ref}`intro` (with words of your own, {ref}`your words <intro>`), or point {numref} at a numbered figure, explore, exercise or formula',
        'numref',
      ],
      [
        'ref-unknown',
        'chapters/a.md',
        4,
        'the reference to "intor" points at nothing in the book',
        'did you mean "intro"?',
        'ref',
      ],
      [
        'ref-unknown',
        'chapters/a.md',
        4,
        'the reference to "zzz" points at nothing in the book',
        'put a target before the heading or the figure, as "(label)=" on its own line, label a formula with "$$ ... $$ (label)", or refer to an explore or an exercise by its id',
        'ref',
      ],
    ]);
    expect(refs(chapters[0])[0].children).toEqual([]);
  });

  const placeholders: [string, string][] = [
    ['Figure (%s) here', 'Figure here'],
    ['%s, the start', 'the start'],
    ['{number}: see', 'see'],
    ['see %s and {number}', 'see and'],
    ['({number})', ''],
  ];
  it.each(placeholders)('removes the placeholders of "%s"', (words, expected) => {
    const { chapters } = book({ 'a.md': ['(s)=', '# S', '', `{numref}\`${words} <s>\``] });
    expect(refText(refs(chapters[0])[0])).toBe(expected);
  });
});

describe('unique block ids', () => {
  it('reports an id used again, naming the first place, including predictions bound to cells', () => {
    const chapters = [
      compileChapter(exercise('e-1').join('\n'), 'chapters/1.md').chapter,
      compileChapter(
        [
          '```{cell} python',
          'x',
          '```',
          ':::{predict} number',
          ':id: e-1',
          ':expect: 1',
          ':::',
          '',
          ...exercise('e-1'),
        ].join('\n'),
        'chapters/4.md',
      ).chapter,
    ];
    const diagnostics: Diagnostic[] = [];
    bookIdsUnique(chapters, diagnostics);
    expect(diagnostics).toEqual([
      {
        severity: 'error',
        rule: 'id-duplicate',
        file: 'chapters/4.md',
        message: 'id "e-1" is already used at chapters/1.md:1',
        line: 4,
        fix: 'ids are unique within a book and never reused; pick a new one',
      },
      {
        severity: 'error',
        rule: 'id-duplicate',
        file: 'chapters/4.md',
        message: 'id "e-1" is already used at chapters/1.md:1',
        line: 9,
        fix: 'ids are unique within a book and never reused; pick a new one',
      },
    ]);
  });
});
