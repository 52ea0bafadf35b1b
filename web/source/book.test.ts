import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { type CompileInput, type CompiledBook, compileBook, compileBookCached } from './book';
import { compileChapter } from './chapter';
import { checkPlacement } from './placement';
import { readManifest } from './manifest';
import type { Diagnostic } from '../history/diagnostic';
import { packagedChapters } from './packaged';
import { labelledSections, sectionSource } from './sections';

const BOOK = 'id: org.example.book\ntitle: A Book\nversion: 1.0.0\nlanguage: en\nspec: "0.7"\nauthors: [Ann]\n';
const GRAPH = 'concepts:\n  speed: { title: Speed, section: speed }\n';

const exercise = (id: string, ...options: string[]) => [
  `::::{exercise} ${id}`,
  ':concepts: speed',
  ...options,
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

function input(chapters: Record<string, string[]>, book = BOOK, graph = GRAPH): CompileInput {
  return {
    manifest: { path: 'book.yml', content: book },
    graph: { path: 'graph.yml', content: graph },
    chapters: Object.entries(chapters).map(([name, lines]) => ({
      path: `chapters/${name}`,
      content: lines.join('\n'),
    })),
  };
}

const SPEED = ['(speed)=', '# Speed', '', 'Text.', ''];

function deepFreeze<T>(value: T): T {
  if (typeof value === 'object' && value !== null && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const v of Object.values(value)) deepFreeze(v);
  }
  return value;
}

function find(nodes: readonly ContentNode[], type: string): ContentNode[] {
  const out: ContentNode[] = [];
  const visit = (n: ContentNode) => {
    if (n.type === type) out.push(n);
    for (const c of (n.children as ContentNode[] | undefined) ?? []) visit(c);
    if (n.predict) visit(n.predict as ContentNode);
  };
  nodes.forEach(visit);
  return out;
}

describe('compileBook', () => {
  it('compiles a multi-chapter book through every step', () => {
    const book = compileBook(
      input(
        {
          '00-preface.md': ['# Preface', '', 'Read me.'],
          '01-speed.md': [...SPEED, ...exercise('e-1')],
          '02-more.md': [
            '# More',
            '',
            'See {ref}`speed`.',
            '',
            ...exercise('e-2'),
            ':::{check} number',
            ':id: c-1',
            ':expect: 2',
            ':::',
          ],
        },
        `${BOOK}front: [00-preface]\nanswers: { input: value }\nworking: { default: calculator }\n`,
      ),
    );
    expect(book.diagnostics).toEqual([]);
    expect(book.manifest?.front).toEqual(['00-preface']);
    expect(book.graph?.concepts.speed.title).toBe('Speed');
    expect(book.chapters.map((c) => c.file)).toEqual([
      'chapters/00-preface.md',
      'chapters/01-speed.md',
      'chapters/02-more.md',
    ]);
    const [e1] = find(book.chapters[1].children, 'fenn:exercise');
    expect(e1.enumerator).toBe('1.1');
    expect(e1.working).toBe('calculator');
    expect(find(book.chapters[2].children, 'fenn:answer')[0].options).toMatchObject({ input: 'value' });
    expect(find(book.chapters[2].children, 'crossReference')[0].target).toBeDefined();
  });

  it('orders findings: book.yml, graph.yml, chapters in order, then the book-wide ones', () => {
    const book = compileBook(
      input(
        { '01-a.md': ['# A', ':::{exerise}', ':::'], '02-b.md': ['# B', ...exercise('e-1'), ...exercise('e-1')] },
        BOOK.replace('"0.7"', '0.7'),
        'concepts: [x]',
      ),
    );
    expect(book.manifest).toBeUndefined();
    expect(book.graph).toBeUndefined();
    expect(book.diagnostics.map((d) => [d.file, d.rule])).toEqual([
      ['book.yml', 'manifest-spec'],
      ['graph.yml', 'graph-concepts'],
      ['chapters/01-a.md', 'myst:directive-known'],
      ['chapters/02-b.md', expect.stringMatching(/id/)],
    ]);
    expect(book.diagnostics[2].fix).toBe('did you mean {exercise}?');
  });

  it('reports an unknown option of an own directive once', () => {
    const book = compileBook(input({ '01-a.md': [...SPEED, ...exercise('e-1', ':colour: red')] }));
    expect(book.diagnostics.map((d) => d.rule)).toEqual(['option-unknown']);
  });
});

describe('compileBookCached', () => {
  it('takes over chapters compiled elsewhere from the same texts and parses only the rest', () => {
    const chapters = {
      '01-a.md': [...SPEED, 'Taken over.', ...exercise('e-7')],
      '02-b.md': ['# B', '', 'See {numref}`Exercise %s <e-7>`, taken over too.'],
      '03-c.md': ['# C', '', 'Parsed here.'],
    };
    const book = input(chapters);
    const elsewhere = (i: number) => ({
      path: book.chapters[i].path,
      content: book.chapters[i].content,
      compiled: compileChapter(book.chapters[i].content, book.chapters[i].path),
    });
    expect(compileBookCached(book, [elsewhere(0), elsewhere(1)])).toEqual(compileBook(book));

    // A chapter compiled elsewhere stands for its text without being parsed again; one compiled
    // from another text is not taken for this one.
    const marked = input({ ...chapters, '03-c.md': ['# C', '', 'Parsed here, again.'] });
    const stand = compileChapter('# Compiled elsewhere', marked.chapters[0].path);
    const stale = compileChapter('# An older text', marked.chapters[2].path);
    const got = compileBookCached(marked, [
      { path: marked.chapters[0].path, content: marked.chapters[0].content, compiled: stand },
      { path: marked.chapters[2].path, content: '# C\n\nAn older text.', compiled: stale },
    ]);
    const headings = got.chapters.map((c) => JSON.stringify(c.children[0]));
    expect(headings[0]).toContain('Compiled elsewhere');
    expect(headings[2]).toContain('"C"');
    expect(got.chapters[2]).toEqual(compileBook(marked).chapters[2]);
  });

  it('hands every caller the same frozen book until a text or a name changes', () => {
    const chapters = { '01-a.md': [...SPEED, ...exercise('e-1')], '02-b.md': ['# B', '', 'Text.'] };
    const first = deepFreeze(compileBookCached(input(chapters)));
    const again = compileBookCached(input(chapters));
    expect(again).toBe(first);
    // Every reader of the shared book runs over the frozen object without changing it.
    expect(() => packagedChapters(first.chapters, first.manifest!)).not.toThrow();
    expect(() => labelledSections(first.chapters[0], 20)).not.toThrow();
    const placement: Diagnostic[] = [];
    expect(() =>
      checkPlacement({ chapters: first.chapters, manifest: first.manifest, graph: first.graph }, placement),
    ).not.toThrow();
    const changed = compileBookCached(input({ ...chapters, '02-b.md': ['# B', '', 'Text!'] }));
    expect(changed).not.toBe(first);
    const renamed = compileBookCached(input({ '01-a.md': chapters['01-a.md'], '02-c.md': ['# B', '', 'Text!'] }));
    expect(renamed).not.toBe(changed);
    expect(renamed.chapters[1].file).toBe('chapters/02-c.md');
  });

  it('compiles a book with one chapter changed exactly as a cold compile does, never writing to the chapters it reuses', () => {
    const chapters = {
      '01-a.md': [...SPEED, ...exercise('e-1')],
      '02-b.md': ['# B', '', 'See {numref}`Exercise %s <e-1>` and {numref}`the formula (%s) <f>`.'],
      '03-c.md': ['# C', '', '$$ d = v t $$ (f)', '', ...exercise('e-2')],
      '04-d.md': ['# D', '', 'Nothing here is numbered.'],
    };
    // Frozen to its last node: the next compile reuses the unchanged chapters' nodes, so a step
    // that wrote to them in place would throw here.
    const first = deepFreeze(compileBookCached(input(chapters)));
    const refText = (book: CompiledBook) =>
      find(book.chapters[1].children, 'crossReference').map((r) =>
        find([r], 'text')
          .map((t) => t.value)
          .join(''),
      );
    expect(refText(first)).toEqual(['Exercise 1.1', 'the formula (3.1)']);
    // Chapter B is unchanged and comes from the cache, but the exercise it names is now 1.2.
    const edited = { ...chapters, '01-a.md': [...SPEED, ...exercise('e-0'), ...exercise('e-1')] };
    const warm = compileBookCached(input(edited));
    expect(warm).toEqual(compileBook(input(edited)));
    expect(refText(warm)).toEqual(['Exercise 1.2', 'the formula (3.1)']);
    // A chapter no step changes is the very chapter of the last compile.
    expect(warm.chapters[3]).toBe(first.chapters[3]);
    // And back: the first texts compile as they did, from chapters that were never written to.
    expect(compileBookCached(input(chapters))).toEqual(compileBook(input(chapters)));
  });
});

/** The findings of the arrangement checks for a book.yml and chapter list. */
function arrangement(
  yaml: string,
  chapters: Record<string, string[]>,
  graph = GRAPH,
): [string, string, number | undefined, string, string | undefined][] {
  const book: CompiledBook = compileBook(input(chapters, BOOK + yaml, graph));
  return book.diagnostics.map((d) => [d.rule, d.file, d.line, d.message, d.fix]);
}

describe('arrangement checks', () => {
  const plain = (title: string) => [`# ${title}`, '', 'Text.'];
  it.each([
    [
      'a front entry written as a path still counts as front matter',
      'front: [chapters/00-prologue.md]',
      { '00-prologue.md': plain('P'), '01-speed.md': SPEED },
      [
        [
          'front-unknown',
          'book.yml',
          7,
          'front lists "chapters/00-prologue.md", which is not a chapter of the book',
          'write the chapter id, the file name without .md: 00-prologue',
        ],
      ],
    ],
    [
      'a front chapter after a numbered one gets the rename fix',
      'front: [05-preface]',
      { '01-speed.md': SPEED, '05-preface.md': plain('P') },
      [
        [
          'front-order',
          'book.yml',
          7,
          '05-preface is front matter, so it must come before every other chapter in reading order, but 01-speed comes first (chapters are read in file-name order)',
          'rename chapters/05-preface.md to chapters/00-preface.md, so it sorts before the numbered chapters, and write 00-preface in front:',
        ],
      ],
    ],
    [
      'back matter before a numbered chapter, and a duplicate',
      'back: [01-tables, 01-tables]',
      { '01-tables.md': plain('T'), '02-speed.md': SPEED },
      [
        ['back-duplicate', 'book.yml', 7, 'back lists 01-tables twice', 'list each back chapter once'],
        [
          'back-order',
          'book.yml',
          7,
          '01-tables is back matter, so it must come after every other chapter in reading order, but 02-speed comes after it (chapters are read in file-name order)',
          'rename chapters/01-tables.md so it sorts after 02-speed (such as a name starting 99-), or take 01-tables out of back:',
        ],
      ],
    ],
    [
      'parts that miss a chapter and list front matter',
      'front: [00-p]\nparts:\n  - title: One\n    chapters: [00-p, 01-speed]',
      { '00-p.md': plain('P'), '01-speed.md': SPEED, '02-b.md': plain('B') },
      [
        [
          'front-in-part',
          'book.yml',
          10,
          'Part 1 lists 00-p, which is front matter (book.yml front:); front chapters come before Part 1 and belong to no Part',
          'remove 00-p from Part 1, or take it out of front: to make it a numbered chapter of the Part',
        ],
        [
          'part-chapter-missing',
          'book.yml',
          8,
          'chapter 02-b is in no Part; when a book has Parts, every chapter but the front matter belongs to one',
          'add 02-b to the chapters of the Part it belongs to',
        ],
      ],
    ],
    [
      'a release out of order, with a misspelt chapter',
      'release:\n  chapters: [02-b, 01-sped, 01-speed]',
      { '01-speed.md': SPEED, '02-b.md': plain('B') },
      [
        [
          'release-unknown',
          'book.yml',
          8,
          'release lists "01-sped", which is not a chapter of the book',
          'did you mean 01-speed?',
        ],
        [
          'release-order',
          'book.yml',
          8,
          'release lists 01-speed after 02-b, but 01-speed comes first in reading order (chapters are read in file-name order)',
          'list the released chapters in the order of their file names',
        ],
      ],
    ],
    [
      'a gate inside an admonition of back matter, and a reprinted problem outside reprint',
      'back: [99-end]',
      {
        '01-speed.md': [...SPEED, ...exercise('e-1', ':reprint: true')],
        '99-end.md': [
          '# End',
          '',
          '::::{note}',
          ':::{gate} g',
          ':certifies: speed',
          ':requires: all of [e-1]',
          ':::',
          '::::',
        ],
      },
      [
        [
          'reprint-outside',
          'chapters/01-speed.md',
          6,
          '":reprint: true" on a {exercise} of 01-speed, which book.yml reprint: does not name: only a chapter whose running text is another author\'s holds a reprinted problem',
          'list 01-speed under reprint: in book.yml if its running text is another author\'s, or remove ":reprint:"',
        ],
        [
          'back-content',
          'chapters/99-end.md',
          4,
          'a {gate} cannot be in 99-end: it is back matter (book.yml back:), which is for reading only',
          'move the {gate} into the last numbered chapter (the one before the back matter) or an earlier one',
        ],
      ],
    ],
    [
      'a concept section that labels a formula, and one in front matter',
      'front: [00-p]',
      {
        '00-p.md': ['(intro)=', '# P', '', 'Text.'],
        '01-speed.md': ['# Speed', '', '```{math}', ':label: speed', 'v = d/t', '```'],
      },
      [
        [
          'graph-section',
          'graph.yml',
          2,
          'section of "speed" is "speed", which labels something other than a section heading',
          'put (speed)= on its own line right before the heading of the section that teaches "speed"',
        ],
        [
          'front-content',
          'graph.yml',
          3,
          'section of "intro" is "intro", a heading in 00-p, which is front matter (book.yml front:): front matter is for reading only and teaches no concept',
          'point section: at the section of Chapter 1 or a later chapter that teaches "intro"',
        ],
      ],
      'concepts:\n  speed: { title: Speed, section: speed }\n  intro: { title: Intro, section: intro }\n',
    ],
  ] as const)('%s', (_name, yaml, chapters, expected, graph?: string) => {
    expect(arrangement(yaml, chapters as Record<string, string[]>, graph)).toEqual(expected);
  });

  it('applies the book-wide input and working only where they reach', () => {
    const book = compileBook(
      input(
        {
          '01-speed.md': [
            ...SPEED,
            '::::{exercise} e-1',
            ':concepts: speed',
            '',
            ':::{answer} point',
            ':id: p',
            ':expect: (1, 2)',
            ':::',
            ':::{answer} fraction',
            ':id: f',
            ':expect: 1/2',
            ':::',
            '::::',
            '',
            '::::{exercise} code',
            ':concepts: speed',
            ':grader: graders/g.py::grade',
            '',
            ':::{starter}',
            '```python',
            'x = 1',
            '```',
            ':::',
            '::::',
          ],
        },
        `${BOOK}answers: { input: numeral }\nworking: { default: calculator }\n`,
      ),
    );
    const answers = find(book.chapters[0].children, 'fenn:answer');
    expect(answers.map((a) => (a.options as { input?: string }).input)).toEqual([undefined, 'numeral']);
    const exercises = find(book.chapters[0].children, 'fenn:exercise');
    expect(exercises.map((e) => e.working)).toEqual(['calculator', undefined]);
  });
});

describe('packagedChapters', () => {
  const chapters = ['01-a', '02-b', '03-c'].map((id) => ({
    file: `chapters/${id}.md`,
    children: [{ type: 'heading', depth: 1, children: [{ type: 'text', value: ` Title  ${id} ` }] }],
  }));
  const manifest = (yaml: string) => readManifest({ path: 'book.yml', content: BOOK + yaml }, []).manifest!;

  it('holds back unreleased chapters and hides those above the last released one', () => {
    const result = packagedChapters(chapters, manifest('release: { chapters: [01-a], show-coming: false }\n'));
    expect(result).toMatchObject({
      released: ['01-a'],
      partial: true,
      coming: [],
      inProgress: true,
      showComing: false,
    });
    expect(result.allComing).toEqual([
      { id: '02-b', number: 2, title: 'Title 02-b' },
      { id: '03-c', number: 3, title: 'Title 03-c' },
    ]);
  });

  it('numbers announced titles on from the last chapter and keeps front matter unnumbered', () => {
    const result = packagedChapters(
      chapters,
      manifest(
        'front: [01-a]\ncoming: [Matrices]\nseries: { id: org.example.s, title: S, number: 2, after: org.example.a, first-chapter: 7 }\n',
      ),
    );
    expect(result.numbers).toEqual({ '02-b': 7, '03-c': 8 });
    expect(result.coming).toEqual([{ number: 9, title: 'Matrices' }]);
    expect(result.packaged).toHaveLength(3);
    expect(result.partial).toBe(false);
  });
});

describe('sections', () => {
  it('finds labelled sections with their end lines and the source of a section', () => {
    const book = compileBook(
      input({ '01-a.md': ['(Intro)=', '# Intro', '', '(num-facts)=', '% note', '## Facts', 'x', '## Other', 'y'] }),
    );
    expect(labelledSections(book.chapters[0], 9)).toEqual([
      { label: 'Intro', title: 'Intro', depth: 1, line: 1, endLine: 9 },
      { label: 'num-facts', title: 'Facts', depth: 2, line: 4, endLine: 7 },
    ]);
    const text = [
      '(Num-Facts)=',
      '## Facts',
      '```',
      '## not a heading',
      '```',
      'kept  ',
      '',
      '(next)=',
      '## Next',
      'no',
    ].join('\n');
    expect(sectionSource(text, 'num-facts')).toBe('## Facts\n```\n## not a heading\n```\nkept');
    expect(sectionSource(text, 'missing')).toBeUndefined();
  });
});
