import { describe, expect, it } from 'vitest';
import { SOUND_BOOK, checkFolder } from './check-fixtures';
import { ruleInfo } from './rules';

describe('runChecks on a sound book', () => {
  it('finds nothing and counts the book', async () => {
    const result = await checkFolder();
    expect(result.diagnostics).toEqual([]);
    expect(result.summary).toMatchObject({
      bookId: 'org.example.sound',
      errors: 0,
      warnings: 0,
      notes: 0,
      chapters: 1,
      concepts: 1,
      exercises: 3,
      gates: 1,
      lock: 'absent',
    });
  });
});

describe('the runner rules', () => {
  const cases: {
    name: string;
    changes: Record<string, string | undefined>;
    expected: { rule: string; severity: string; file: string; line?: number; message: string; fix?: string }[];
  }[] = [
    {
      name: 'a missing graph.yml is one finding, and the compiler says nothing about it',
      changes: { 'graph.yml': undefined },
      expected: [
        {
          rule: 'book-file-missing',
          severity: 'error',
          file: 'graph.yml',
          message: 'graph.yml is missing',
          fix: 'create graph.yml in /book (SPEC 6); fenn new shows an example',
        },
      ],
    },
    {
      name: 'a folder without chapters',
      changes: { 'chapters/01-speed.md': undefined },
      expected: [
        {
          rule: 'book-no-chapters',
          severity: 'error',
          file: 'chapters/',
          message: 'the book has no chapters',
          fix: 'add Markdown chapters as chapters/01-name.md',
        },
      ],
    },
    {
      name: 'a folder and a Markdown file under another name in chapters/',
      changes: { 'chapters/old/01-x.md': '# Old', 'chapters/notes.markdown': '# Notes', 'chapters/.draft.md': 'x' },
      expected: [
        {
          rule: 'chapter-ignored',
          severity: 'warning',
          file: 'chapters/notes.markdown',
          message:
            'chapters/notes.markdown is not part of the book: fenn reads only chapter files whose names end in .md',
          fix: 'rename it to chapters/notes.md',
        },
        {
          rule: 'chapter-ignored',
          severity: 'warning',
          file: 'chapters/old',
          message:
            'chapters/old/ is a folder; fenn reads only the .md files directly in chapters/, so nothing inside it is part of the book',
          fix: 'move its chapters up into chapters/, numbered to keep the reading order (such as chapters/03-name.md)',
        },
      ],
    },
    {
      name: 'chapter files whose packaged names cannot work or collide',
      changes: { 'chapters/02-a:b.md': '# Colon', 'chapters/03-Two.md': '# Two', 'chapters/03-two.md': '# two' },
      expected: [
        {
          rule: 'chapter-file-name',
          severity: 'error',
          file: 'chapters/02-a:b.md',
          line: 1,
          message:
            "the chapter's file name cannot be packaged, because its id becomes content/02-a:b.json and that path contains a colon (drive letter or stream name)",
          fix: "rename the chapter file using letters, digits, '-', '_' and '.', such as chapters/01-slope.md",
        },
        {
          rule: 'chapter-file-name',
          severity: 'error',
          file: 'chapters/03-two.md',
          line: 1,
          message:
            'chapters/03-two.md and chapters/03-Two.md differ only in letter case, so their packaged files collide on most file systems',
          fix: 'rename one of the two chapters',
        },
      ],
    },
    {
      name: 'two YAML syntax errors in book.yml give one finding, with the quotes a value needs',
      changes: { 'book.yml': 'id: org.example.sound\ntitle: Speed: a first look\n  bad: [\n' },
      expected: [
        {
          rule: 'yaml-syntax',
          severity: 'error',
          file: 'book.yml',
          message: expect.stringMatching(/^the YAML cannot be read: [^.]*[^.]$/) as unknown as string,
          fix: 'line 2: a value that contains ": " needs quotes, as in title: "Speed: a first look"',
        },
      ],
    },
    {
      name: 'a concept and an exercise sharing an id',
      changes: { 'graph.yml': 'concepts:\n  speed: { title: Speed }\n  runner: { title: Runner }\n' },
      expected: [
        {
          rule: 'id-duplicate',
          severity: 'error',
          file: 'chapters/01-speed.md',
          line: 3,
          message: 'id "runner" is both a concept in graph.yml and an exercise',
          fix: 'ids are unique within a book (SPEC 4.3); rename the exercise, for example "runner-exercise"',
        },
      ],
    },
  ];
  it.each(cases)('$name', async ({ changes, expected }) => {
    const result = await checkFolder(changes);
    const own = result.diagnostics.filter((d) => expected.some((e) => e.rule === d.rule));
    expect(own).toEqual(expected.map((e) => expect.objectContaining(e)));
    for (const d of own) expect(ruleInfo(d.rule)?.severity).toBe(d.severity);
  });

  it('rewrites a YAML error with its position and falls back to the bracket advice', async () => {
    const result = await checkFolder({ 'graph.yml': 'concepts:\n  speed: { title: Speed\n' });
    const yaml = result.diagnostics.filter((d) => d.rule === 'yaml-syntax');
    expect(yaml).toHaveLength(1);
    expect(yaml[0].file).toBe('graph.yml');
    expect(yaml[0].fix).toMatch(
      /^check the indentation, quotes and brackets at line \d+: every list \[ and map \{ needs its closing \] or \}, and nested keys line up under each other$/,
    );
  });
});

describe('a run over a book with a fault for every step', () => {
  it('reports each once, in the order of the files, counts them, and skips in later steps what earlier ones broke', async () => {
    const chapter = [
      SOUND_BOOK['chapters/01-speed.md'],
      // Step 9: an answer using a letter the exercise never declares; broken, so step 17 skips it.
      '::::{exercise} jogger',
      ':concepts: speed',
      '',
      'A jogger covers 12 m in 2 s. What is her speed?',
      '',
      ':::{answer} number',
      ':id: v',
      ':expect: d / 2 * (1 m/s)',
      ':::',
      '',
      ':::{solution}',
      'Divide.',
      ':::',
      '::::',
      '',
      // Step 10: the start reads out the answer; step 12: a printed panel the screen never shows;
      // step 17: the answer as displayed fails its own tolerance.
      '::::{explore} walk',
      ':params: v = 4 in 1..8',
      ':view: plane(0..10, 0..10)',
      ':readout: v / 3 as third',
      ':print: v = [20]',
      '',
      ':::{predict} number',
      ':expect: v / 3',
      ':tolerance: 0.000001',
      'What is a third of the speed?',
      ':::',
      '::::',
      '',
      // Step 12: mathematics print cannot set.
      'The speed is ${\\color{red} v}$ here.',
      '',
    ].join('\n');
    const result = await checkFolder({
      // Step 6: a cover that is not there; step 11: a capability no reader knows.
      'book.yml': SOUND_BOOK['book.yml']
        .replace('required: [math@1]', 'required: [math@1, views@1, graphics@1]')
        .concat('cover: assets/cover.png\n'),
      // Step 8: a prerequisite that is no concept.
      'graph.yml': 'concepts:\n  speed: { title: Speed, requires: [accel] }\n',
      'chapters/01-speed.md': chapter,
      // Step 5: a folder the chapters' reader passes over.
      'chapters/old/01-old.md': '# Old\n',
      // Step 13: a released id gone from the book.
      'fenn.lock': JSON.stringify({
        format: 'fenn.lock',
        version: 1,
        book: 'org.example.sound',
        ids: { gone: 'exercise' },
      }),
      // Step 15: a state the editorial files do not know.
      'editorial/status.yml': 'chapters:\n  01-speed: draftd\n',
    });
    // Sorted by file (book.yml, graph.yml, the chapters by line, other files, fenn.lock), one each.
    expect(result.diagnostics.map((d) => [d.rule, d.file, d.line])).toEqual([
      ['capability-unknown', 'book.yml', 8],
      ['cover-missing', 'book.yml', 10],
      ['graph-unknown-prerequisite', 'graph.yml', 2],
      ['expr-unknown-variable', 'chapters/01-speed.md', 67],
      ['print-value', 'chapters/01-speed.md', 79],
      ['predict-answer-shown', 'chapters/01-speed.md', 82],
      ['selftest-display-rounding', 'chapters/01-speed.md', 83],
      ['print-math', 'chapters/01-speed.md', 88],
      ['chapter-ignored', 'chapters/old', undefined],
      ['status-file', 'editorial/status.yml', 2],
      ['lock-id-removed', 'fenn.lock', undefined],
    ]);
    const count = (severity: string) => result.diagnostics.filter((d) => d.severity === severity).length;
    expect(result.summary).toMatchObject({
      errors: count('error'),
      warnings: count('warning'),
      notes: 0,
      exercises: 4,
      explores: 1,
      lock: 'breaking',
      // The jogger, broken by its expression, is not self-tested; the prediction still is.
      selfTests: { exercises: 3, variants: 6, predictions: 1, code: 0, codeSkipped: 0 },
    });
    expect([count('error'), count('warning')]).toEqual([8, 3]);
  });
});
