import { describe, expect, it } from 'vitest';
import { helpDocument } from './mount';
import { helpSlug, parseHelp, parseInline } from './parse';
import { foldText, queryWords, searchHelp } from './search';

// The outline the help must keep: sections, their parts, and their keywords, in order.
const OUTLINE: [string, string[], string][] = [
  [
    'Getting started',
    ['The library', 'Opening a book from a file', 'The shelf', 'A new version of a book'],
    'library home shelf cover start open add book file finder dock remove update version new signed key ipad iphone files airdrop mail series edition book 2 next previous',
  ],
  [
    'Reading',
    ['Pages or Scroll', 'Turning pages', 'The contents'],
    'pages scroll page turn next previous contents chapter part prologue swipe find search page number printed pdf',
  ],
  ['Figures and predictions', [], 'explore figure predict prediction commit controls locked readout guess'],
  [
    'Exercises',
    ['Checking an answer', 'Hints', 'A new version', 'The worked solution', 'After a pass'],
    'exercise answer check hint mistake wrong correct version variant solution worked pass quick check minus negative sign comma decimal point keyboard pad phone',
  ],
  ['Checkpoints and locked exercises', [], 'checkpoint gate locked lock unlock skill skills pass passed'],
  [
    'Reviews and "What you know"',
    ['Reviews', 'What you know'],
    'review reviews due remember forget memory schedule what you know skills learned progress',
  ],
  [
    'The working space',
    ['Scratch paper', 'Check my steps', 'Calculator rows', 'Plot', 'The scratch area'],
    'scratch paper working steps lines pen pencil stylus finger draw drawing check my steps calculator calculate value result rows plot graph curve slider equation circle',
  ],
  [
    'Bookmarks and "I don\'t get this"',
    ['Bookmarks', '"I don\'t get this"'],
    'bookmark bookmarks marks question questions confused confusing note margin resolved',
  ],
  ['The print edition', [], 'print printing printer pdf paper export save read as pdf'],
  ['Programs', [], 'python code program programs run stop cell editor check code offline'],
  [
    'Your progress',
    [],
    'progress privacy private data offline network internet saved storage export import file backup automatic folder icloud dropbox device tab settings',
  ],
  [
    'Keyboard shortcuts',
    [
      'Reading',
      'The library',
      'Answers',
      'Figures',
      'Scratch paper',
      'The code editor',
      'Dialogs',
      'The Mac app',
      'The Windows app',
    ],
    'keyboard keys key shortcut shortcuts hotkey accessibility screen reader arrow tab escape enter command control option',
  ],
];

describe('the shipped help', () => {
  const doc = helpDocument();

  it('has the title, an introduction and exactly the outline: sections, parts, order and keywords', () => {
    expect(doc.title).toBe('Fennwold Help');
    expect(doc.intro.length).toBeGreaterThan(0);
    expect(doc.sections.map((s) => [s.title, s.parts.map((p) => p.title), s.keywords.join(' ')])).toEqual(OUTLINE);
    // Parts carry no keywords of their own, and every section and part says something.
    for (const s of doc.sections) {
      expect(s.blocks.length + s.parts.length, s.title).toBeGreaterThan(0);
      for (const p of s.parts) {
        expect(p.keywords, p.title).toEqual([]);
        expect(p.blocks.length, p.title).toBeGreaterThan(0);
      }
    }
  });

  it('gives later uses of a title numbered ids', () => {
    const ids = new Map(
      doc.sections.flatMap((s) => [
        [s.title, s.id] as const,
        ...s.parts.map((p) => [`${s.title} > ${p.title}`, p.id] as const),
      ]),
    );
    expect(ids.get('Reading')).toBe('help-reading');
    expect(ids.get('Keyboard shortcuts > Reading')).toBe('help-reading-2');
    expect(ids.get('Getting started > The library')).toBe('help-the-library');
    expect(ids.get('Keyboard shortcuts > The library')).toBe('help-the-library-2');
    expect(ids.get('Keyboard shortcuts > Scratch paper')).toBe('help-scratch-paper-2');
    expect(ids.get('Reviews and "What you know"')).toBe('help-reviews-and-what-you-know');
  });

  it('speaks in the desktop terms of this platform', () => {
    const text = JSON.stringify(doc);
    expect(text).toContain('"F1"');
    expect(text).toContain('file manager');
    const windowsApp = doc.sections.at(-1)!.parts.at(-1)!;
    expect(JSON.stringify(windowsApp.blocks)).toContain('Linux');
  });

  it('finds the print edition for "Print"', () => {
    expect([...searchHelp(doc, 'Print').keys()]).toContain('help-the-print-edition');
  });
});

describe('parsing', () => {
  it.each([
    ['# A\n# B\n', 'help.md, line 2: a second title; the page has one "# " title'],
    ['# A\n### P\n', 'help.md, line 2: a "### " part before any "## " section'],
    ['# A\n% keywords: a b\n', 'help.md, line 2: keywords before any section'],
    ['## S\ntext\n', 'help.md: no "# " title'],
  ])('refuses %j', (text, message) => {
    expect(() => parseHelp(text)).toThrow(message);
  });

  it('places paragraphs and lists, joins continued lines, ignores comments, reads CRLF', () => {
    const doc = parseHelp(
      [
        '# Title  ',
        'Intro one',
        'continues.',
        '',
        '## Section',
        '% a comment',
        '% keywords: one  two',
        'Before the list',
        '- first item',
        '  goes on',
        '- second with `Ctrl` and **bold**',
        '### Part',
        '% keywords: three',
        'Part text.',
      ].join('\r\n'),
    );
    expect(doc.title).toBe('Title');
    expect(doc.intro).toEqual([{ kind: 'paragraph', pieces: [{ kind: 'text', text: 'Intro one continues.' }] }]);
    const [section] = doc.sections;
    expect(section.keywords).toEqual(['one', 'two']);
    expect(section.blocks).toEqual([
      { kind: 'paragraph', pieces: [{ kind: 'text', text: 'Before the list' }] },
      {
        kind: 'list',
        items: [
          [{ kind: 'text', text: 'first item goes on' }],
          [
            { kind: 'text', text: 'second with ' },
            { kind: 'key', text: 'Ctrl' },
            { kind: 'text', text: ' and ' },
            { kind: 'strong', text: 'bold' },
          ],
        ],
      },
    ]);
    expect(section.parts[0]).toMatchObject({ id: 'help-part', keywords: ['three'] });
    expect(section.parts[0].blocks).toHaveLength(1);
  });

  it.each([
    ['Pages or Scroll', 'pages-or-scroll'],
    ['“Quoted”  words!', 'quoted-words'],
    ['Ключ', 'section'],
    ['---', 'section'],
  ])('slugs %j as %j', (title, slug) => {
    expect(helpSlug(title)).toBe(slug);
  });

  it('keeps unmatched markup as text', () => {
    expect(parseInline('a `b and **c')).toEqual([{ kind: 'text', text: 'a `b and **c' }]);
  });
});

describe('search', () => {
  const doc = parseHelp(
    [
      '# Help',
      'Intro.',
      '## Colours',
      '% keywords: paint hue',
      '### Mixing',
      'Red and blue make purple.',
      '### Naming',
      'A “café” colour is brown.',
      '## Numbers',
      'Counting sheep.',
    ].join('\n'),
  );
  const ids = (q: string) => Object.fromEntries(searchHelp(doc, q));

  it('folds accents, case, curly quotes and spaces', () => {
    expect(foldText('  Café\u00a0 “Ünïcode”  ')).toBe('cafe "unicode"');
    expect(queryWords('"purple" \'red\'  ')).toEqual(['purple', 'red']);
  });

  it.each([
    ['', { 'help-colours': ['help-mixing', 'help-naming'], 'help-numbers': [] }],
    ['hue', { 'help-colours': ['help-mixing', 'help-naming'] }],
    ['purple', { 'help-colours': ['help-mixing'] }],
    ['"PURPLE"', { 'help-colours': ['help-mixing'] }],
    ['cafe', { 'help-colours': ['help-naming'] }],
    ['“café”', { 'help-colours': ['help-naming'] }],
    ['paint purple', { 'help-colours': ['help-mixing'] }],
    // Words from two parts: the section matches as a whole and shows every part.
    ['purple brown', { 'help-colours': ['help-mixing', 'help-naming'] }],
    ['sheep', { 'help-numbers': [] }],
    ['zebra', {}],
  ])('%j shows %j', (query, shown) => {
    expect(ids(query)).toEqual(shown);
  });
});
