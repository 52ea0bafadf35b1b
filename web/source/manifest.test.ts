import { describe, expect, it } from 'vitest';
import type { Diagnostic } from '../history/diagnostic';
import { readGraph } from './graph-file';
import { readManifest } from './manifest';

const BASE = 'id: org.example.book\ntitle: A Book\nversion: 1.2.0\nlanguage: en\nspec: "0.7"\nauthors: [Ann]\n';

function read(extra: string, base = BASE) {
  const diagnostics: Diagnostic[] = [];
  const result = readManifest({ path: 'book.yml', content: base + extra }, diagnostics);
  return { ...result, diagnostics };
}

/** The one finding of a book.yml: rule, line, message and fix. */
function fault(extra: string) {
  const { manifest, diagnostics } = read(extra);
  expect(manifest).toBeUndefined();
  return diagnostics.map((d) => [d.rule, d.line, d.message, d.fix]);
}

describe('readManifest', () => {
  it('gives the manifest with defaults, renamed keys and unknown keys passed through', () => {
    const { manifest, diagnostics } = read(
      'license: CC-BY-4.0\nback-cover: assets/back.png\nbackCover: assets/x.png\npackaged: {}\nsubtitle: "  Measuring   speed "\nedition: 1\nseries: { id: org.example.s, title: S, number: 1, first-chapter: "4" }\n',
    );
    expect(diagnostics).toEqual([]);
    expect(manifest).toMatchObject({
      id: 'org.example.book',
      license: 'CC-BY-4.0',
      capabilities: { required: [], optional: [] },
      backCover: 'assets/back.png',
      subtitle: 'Measuring speed',
      series: { id: 'org.example.s', title: 'S', number: 1, firstChapter: 4 },
    });
    expect(manifest).not.toHaveProperty('packaged');
    expect(manifest).not.toHaveProperty('edition');
    expect(manifest).not.toHaveProperty('back-cover');
  });

  it.each([
    [
      'spec: 0.7 unquoted',
      BASE.replace('"0.7"', '0.7'),
      [['manifest-spec', 5, '"spec" must be a quoted string, found 0.7', 'quote it: spec: "0.7"']],
    ],
    [
      'a short id',
      BASE.replace('org.example.book', 'first-steps'),
      [
        [
          'manifest-id',
          1,
          'book id "first-steps" is not reverse-DNS',
          'use e.g. "org.example.my-book"; it can never change',
        ],
      ],
    ],
    [
      'a two-part version',
      BASE.replace('1.2.0', '"1.2"'),
      [
        [
          'manifest-version',
          3,
          'version "1.2" is not a semantic version',
          expect.stringContaining('MAJOR.MINOR.PATCH'),
        ],
      ],
    ],
    [
      'no title',
      BASE.replace('title: A Book\n', ''),
      [['manifest-field', undefined, '"title" must be a non-empty string', 'add "title: ..."']],
    ],
    [
      'authors as text',
      BASE.replace('[Ann]', 'Ann'),
      [['manifest-field', 6, '"authors" must be a list of names', 'write authors: [Your Name]']],
    ],
  ])('%s', (_name, text, expected) => {
    const diagnostics: Diagnostic[] = [];
    expect(readManifest({ path: 'book.yml', content: text }, diagnostics).manifest).toBeUndefined();
    expect(diagnostics.map((d) => [d.rule, d.line, d.message, d.fix])).toEqual(expected);
  });

  it.each([
    [
      'capabilities: { required: [math@1, "Math 1"] }',
      [['manifest-capabilities', 7, 'cannot read capability "Math 1"', 'write name@version, e.g. "math@1"']],
    ],
    [
      'capabilities: { optional: math@1 }',
      [['manifest-capabilities', 7, 'capabilities.optional must be a list', 'write optional: [math@1]']],
    ],
    ['expr: { log: 2 }', [['manifest-expr', 7, 'expr.log must be e or 10, found 2', 'write log: e or log: 10']]],
    [
      'parts: [{ title: One, chapters: [] , x: 1 }]',
      [
        ['manifest-parts', 7, 'Part 1 has "x", which a Part does not take', 'a Part has only "title" and "chapters"'],
        [
          'manifest-parts',
          7,
          'Part 1 must list its chapters',
          'write chapters: [01-first, 02-second], by chapter file name without .md',
        ],
      ],
    ],
    [
      'front: 00-intro',
      [
        [
          'manifest-front',
          7,
          '"front" must be a list of the chapters before Chapter 1, by chapter id',
          'write front: [00-intro], by chapter file name without .md; or remove "front" for a book that starts at Chapter 1',
        ],
      ],
    ],
    [
      'cover: https://x.org/c.png',
      [
        [
          'manifest-cover',
          7,
          'cover "https://x.org/c.png" is not in the book: a book carries its own cover, and the reader never fetches from the network',
          "save the image in the book's assets/ folder and write cover: assets/c.png",
        ],
      ],
    ],
    [
      'back-cover: images/b.png',
      [
        [
          'manifest-back-cover',
          7,
          'back cover "images/b.png" is not a path inside the book\'s assets/ folder',
          'put the image in assets/ and write its path from the book folder: back-cover: assets/b.png',
        ],
      ],
    ],
    [
      'cover: assets/c.gif',
      [
        [
          'manifest-cover',
          7,
          'cover "assets/c.gif" is not a PNG, JPEG or SVG image, the kinds both the reader and the print edition show',
          'save the cover as PNG, JPEG or SVG and point cover: at it, such as cover: assets/cover.png',
        ],
      ],
    ],
    ['subtitle: "a\\nb"', [['manifest-subtitle', 7, expect.stringContaining('must be one line'), expect.any(String)]]],
    [
      'release: aproved',
      [
        [
          'manifest-release',
          7,
          'release is "aproved", which it cannot be',
          expect.stringMatching(/^did you mean "approved"\? write release: approved/),
        ],
      ],
    ],
    [
      'release: { chapters: [a], show-coming: maybe, ship: 1 }',
      [
        [
          'manifest-release',
          7,
          'release has "ship", which it does not take',
          'release takes "chapters" and "show-coming"',
        ],
        ['manifest-release', 7, 'show-coming must be true or false, found "maybe"', expect.any(String)],
      ],
    ],
    ['approvers: [Ann, Bo, Ann]', [['manifest-approvers', 7, 'approvers lists Ann twice', 'list each approver once']]],
    [
      'whats-new:\n  "1.3.0": Later\n  "1.2.0": Now\n  "1.2.0+build": Again',
      [
        [
          'manifest-whats-new',
          8,
          "whats-new has a note for 1.3.0, newer than the book's version 1.2.0",
          'raise version: to 1.3.0 when that release is ready, or keep the note out until then',
        ],
        [
          'manifest-whats-new',
          10,
          'whats-new names version 1.2.0+build twice (as "1.2.0" and "1.2.0+build")',
          'keep one note per version',
        ],
      ],
    ],
    [
      'answers: { inptu: value }',
      [
        [
          'manifest-answers',
          7,
          'answers has "inptu", which it does not take',
          'did you mean "input"? answers takes only input',
        ],
      ],
    ],
    [
      'answers: { input: numerals }',
      [
        [
          'manifest-answers',
          7,
          'answers.input must be numeral, value or expression, found "numerals"',
          'did you mean "input: numeral"?',
        ],
      ],
    ],
    [
      'working: calculator',
      [
        [
          'manifest-working',
          7,
          '"working" must be a map holding default and/or chapters',
          expect.stringMatching(/^did you mean working: \{ default: calculator \}\? write working:/),
        ],
      ],
    ],
    [
      'working: { default: Calculator }',
      [
        [
          'manifest-working',
          7,
          'working.default must be a working level, found "Calculator"',
          expect.stringMatching(/^did you mean "calculator"\? a level is plain/),
        ],
      ],
    ],
    [
      'audience: Kids',
      [
        [
          'manifest-audience',
          7,
          'audience must be young, child, teen or adult, found "Kids"',
          'did you mean "audience: child"? young is about 6 to 8, child 8 to 11, teen 11 to 14, adult the rest',
        ],
      ],
    ],
    ['edition: 0', [['manifest-edition', 7, 'edition must be a whole number from 1, found 0', expect.any(String)]]],
    [
      'series: { id: org.example.s, title: S, number: 2 }',
      [
        [
          'manifest-series',
          7,
          'book 2 of a series names the book before it, so the reader can tell the learner how far they got there',
          expect.any(String),
        ],
      ],
    ],
    [
      'series: { id: org.example.book, title: S, number: 1, after: org.example.a }',
      [
        ['manifest-series', 7, 'the series\' id is the book\'s own id, "org.example.book"', expect.any(String)],
        [
          'manifest-series',
          7,
          "the series' first book has no book before it",
          'remove after:, or give this book its number in the series',
        ],
      ],
    ],
  ])('%s', (extra, expected) => {
    expect(fault(extra)).toEqual(expected);
  });

  it('reads the accepted forms of release, audience, whats-new, working and description', () => {
    const paragraphs = 'description: |\n  One  line.\n  \n    \n  Two.\n   \n  Three.\n';
    const { manifest, diagnostics } = read(
      `release: Approved\naudience: " Teen "\nwhats-new:\n  "1.0.0": First.\n  "1.2.0": Newest.\nworking: { default: calculator, chapters: { 02-b: off } }\n${paragraphs}`,
    );
    expect(diagnostics).toEqual([]);
    expect(manifest).toMatchObject({
      release: { chapters: [], showComing: true, approved: true },
      audience: 'teen',
      whatsNew: [
        { version: '1.2.0', note: 'Newest.' },
        { version: '1.0.0', note: 'First.' },
      ],
      working: { default: 'calculator', chapters: { '02-b': 'off' } },
      description: 'One line.\n\nTwo.\n\nThree.',
    });
  });

  it('asks to shorten a description by what is over 1500 characters', () => {
    const [[, , message, fix]] = fault(`description: ${'a'.repeat(1501)}`) as string[][];
    expect(message).toBe(
      '"description" has 1501 characters, over the 1500 the library\'s panel and a store listing take',
    );
    expect(fix).toBe('shorten it by 1 characters: a few short paragraphs on what the book teaches and for whom');
  });

  it('reports syntax errors at their line, an empty file, and keys not built as notes that keep the manifest', () => {
    const broken = read('title: [unclosed\n');
    expect(broken.manifest).toBeUndefined();
    expect(broken.diagnostics[0]).toMatchObject({ rule: 'yaml-syntax', fix: 'fix the YAML syntax', severity: 'error' });
    expect(read('', '').diagnostics).toEqual([
      {
        severity: 'error',
        rule: 'manifest-empty',
        file: 'book.yml',
        message: 'book.yml is empty',
        fix: 'add id, title, version, spec, language, authors and capabilities',
      },
    ]);
    const noted = read('labels: { next: Onward }\n');
    expect(noted.manifest).toBeDefined();
    expect(noted.diagnostics).toMatchObject([{ severity: 'note', rule: 'manifest-not-built', line: 7 }]);
  });

  it('reports aliases that expand without end as a finding in book.yml and graph.yml, never a throw', () => {
    // Each level names the one before it nine times: 9^9 strings from a few hundred bytes.
    const levels = ['a: &a ["x","x","x","x","x","x","x","x","x"]'];
    for (let i = 1; i < 9; i++) {
      const prev = String.fromCharCode(96 + i);
      const name = String.fromCharCode(97 + i);
      levels.push(`${name}: &${name} [${Array(9).fill(`*${prev}`).join(',')}]`);
    }
    const bomb = levels.join('\n') + '\n';
    for (const [name, line, run] of [
      ['book.yml', 8, () => read(bomb)],
      [
        'graph.yml',
        2,
        () => {
          const diagnostics: Diagnostic[] = [];
          readGraph({ path: 'graph.yml', content: bomb }, diagnostics);
          return { diagnostics };
        },
      ],
    ] as const) {
      const started = performance.now();
      const { diagnostics } = run();
      expect(performance.now() - started).toBeLessThan(20000);
      expect(diagnostics).toMatchObject([
        {
          rule: 'yaml-syntax',
          severity: 'error',
          file: name,
          line,
          fix: 'write the values out, or use fewer aliases of aliases',
        },
      ]);
      expect(diagnostics[0]!.message).toContain(`the aliases of ${name} expand too far`);
    }
    // A few aliases, as authors use them, are read.
    expect(read('defaults: &d { x: 1 }\nextra: *d\n').diagnostics).toEqual([]);
  });

  it('hands back a line lookup: the key line for one key, the value line deeper', () => {
    const { lines } = read('front:\n  - 00-a\n  - 00-b\n');
    expect(lines?.(['front'])).toBe(7);
    expect(lines?.(['front', 1])).toBe(9);
  });
});

describe('readGraph', () => {
  const graph = (content: string) => {
    const diagnostics: Diagnostic[] = [];
    const { graph: result } = readGraph({ path: 'graph.yml', content }, diagnostics);
    return { graph: result, found: diagnostics.map((d) => [d.rule, d.line, d.message]) };
  };

  it('keeps concepts as written', () => {
    expect(graph('concepts:\n  speed: { title: Speed, requires: [time], section: avg }\n').graph).toEqual({
      concepts: { speed: { title: 'Speed', requires: ['time'], section: 'avg' } },
    });
  });

  it.each([
    ['concepts: [a]', [['graph-concepts', 1, '"concepts" must be a map of concept ids']]],
    ['concepts:\n  Speed: { title: S }', [['id-format', 2, 'concept id "Speed" is not kebab-case']]],
    ['concepts:\n  a: { requires: [b] }', [['graph-title', 2, 'concept "a" needs a title']]],
    [
      'concepts:\n  a: { title: A, requires: b }',
      [['graph-requires', 2, 'requires of "a" must be a list of concept ids']],
    ],
    [
      'concepts:\n  a:\n    title: A\n    section: ""',
      [['graph-section', 4, 'section of "a" must be the label of a section heading']],
    ],
  ])('%s', (content, expected) => {
    const { graph: result, found } = graph(content);
    expect(result).toBeUndefined();
    expect(found).toEqual(expected);
  });
});
