import { describe, expect, it } from 'vitest';
import { checkFolder } from './check-fixtures';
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
