import { describe, expect, it } from 'vitest';
import { CheckContext } from './context';
import { diagnostic, sortDiagnostics } from './diagnostic';

describe('diagnostic record', () => {
  it('writes the four required keys only, in order, when nothing optional is set', () => {
    const record = diagnostic({
      severity: 'error',
      rule: 'x',
      file: 'book.yml',
      message: 'm',
      line: undefined,
      fix: undefined,
    });
    expect(JSON.stringify(record)).toBe('{"severity":"error","rule":"x","file":"book.yml","message":"m"}');
  });

  it('writes optional keys in the fixed order whatever order they are given in', () => {
    const record = diagnostic({
      fix: 'f',
      directive: 'exercise e',
      column: 3,
      line: 2,
      message: 'm',
      file: 'a',
      rule: 'r',
      severity: 'note',
    });
    expect(Object.keys(record)).toEqual(['severity', 'rule', 'file', 'message', 'line', 'column', 'directive', 'fix']);
  });

  it('orders by place: book.yml, chapters in reading order, other files, fenn.lock last', () => {
    const chapters = ['chapters/b-first.md', 'chapters/a-second.md'];
    const at = (file: string, line?: number) =>
      diagnostic({ severity: 'error', rule: 'r', file, message: `${file}:${line}`, line });
    const list = [
      at('fenn.lock'),
      at('editorial/status.yml', 1),
      at('chapters/a-second.md', 3),
      at('chapters/b-first.md', 9),
      at('book.yml', 4),
      at('chapters/a-second.md'),
      at('graph.yml', 2),
      at('.'),
    ];
    expect(sortDiagnostics(list, chapters).map((d) => d.message)).toEqual([
      'book.yml:4',
      'graph.yml:2',
      'chapters/b-first.md:9',
      'chapters/a-second.md:undefined',
      'chapters/a-second.md:3',
      '.:undefined',
      'editorial/status.yml:1',
      'fenn.lock:undefined',
    ]);
  });

  it('keeps reporting order for equal file and line', () => {
    const list = ['one', 'two', 'three'].map((message) =>
      diagnostic({ severity: 'warning', rule: 'r', file: 'chapters/a.md', line: 5, message }),
    );
    expect(sortDiagnostics(list.reverse(), ['chapters/a.md']).map((d) => d.message)).toEqual(['three', 'two', 'one']);
  });
});

describe('check context', () => {
  const chapter = [
    '# Title',
    '',
    '::::{exercise} e-1',
    ':concepts: a',
    '  :variants: 2',
    'Body :vars: here',
    ':vars: not an option line any more',
    '::::',
  ].join('\r\n');
  const manifest = 'id: my-book\nexpr:\n  log: 10\nfront:\n  - "intro"\n  - intro: x\n';
  const context = new CheckContext(
    {
      manifest: { path: 'book.yml', content: manifest },
      chapters: [
        { path: 'chapters/a.md', content: chapter },
        { path: 'chapters/b.md', content: '' },
      ],
    },
    {
      manifest: { id: 'my-book', expr: { log: 10 } },
      chapters: [
        {
          file: 'chapters/a.md',
          children: [
            { type: 'fenn:exercise', id: 'e-1', children: [{ type: 'fenn:answer', id: 'a' }, { type: 'fenn:cell' }] },
            {
              type: 'admonition',
              children: [
                { type: 'fenn:gate', id: 'g' },
                { type: 'fenn:explore', id: 'x' },
              ],
            },
          ],
        },
      ],
    },
  );

  it('reads the shared compiled book itself, with no copy (the rules only read it)', () => {
    const compiled = { chapters: [{ file: 'chapters/a.md', children: [{ type: 'fenn:exercise', id: 'e' }] }] };
    const c = new CheckContext({ chapters: [] }, compiled);
    expect(c.book).toBe(compiled);
    expect(c.exercises[0].node).toBe(compiled.chapters[0].children[0]);
  });

  it('reads the book id and log base from the manifest', () => {
    expect(context.bookId).toBe('my-book');
    expect(context.logBase).toBe(10);
    const bare = new CheckContext({ chapters: [] }, { chapters: [] });
    expect([bare.bookId, bare.logBase]).toEqual(['book', 'e']);
  });

  it('gathers blocks in document order without entering exercises', () => {
    expect(context.exercises.map((e) => e.node.id)).toEqual(['e-1']);
    expect(context.cells).toEqual([]);
    expect(context.gates.map((g) => [g.node.id, g.file])).toEqual([['g', 'chapters/a.md']]);
    expect(context.explores).toHaveLength(1);
    expect(context.answersOf(context.exercises[0].node).map((a) => a.id)).toEqual(['a']);
  });

  it('finds option lines only in the run of option lines under the header', () => {
    expect(context.optionLine('chapters/a.md', 3, 'variants')).toBe(5);
    expect(context.optionLine('chapters/a.md', 3, 'vars')).toBe(3);
    expect(context.findOption('chapters/a.md', 3, 'vars')).toBeUndefined();
    expect(context.lineText('chapters/a.md', 3)).toBe('::::{exercise} e-1');
  });

  it('finds YAML keys, quoted or in a list, and lines by text or pattern', () => {
    expect(context.yamlKeyLine('book.yml', 'log')).toBe(3);
    expect(context.yamlKeyLine('book.yml', 'intro')).toBe(6);
    expect(context.yamlKeyLine('book.yml', 'id', 2)).toBeUndefined();
    expect(context.findLine('chapters/a.md', 'Body')).toBe(6);
    expect(context.findLine('chapters/a.md', /^::::$/, 4)).toBe(8);
  });

  it('narrows the measured chapters and lists them in chapter order', () => {
    const c = new CheckContext(
      {
        chapters: [
          { path: 'a', content: '' },
          { path: 'b', content: '' },
          { path: 'c', content: '' },
        ],
      },
      { chapters: [] },
    );
    expect([c.measures('a'), c.measuredFiles]).toEqual([true, undefined]);
    c.measureOnly(['c', 'a']);
    expect(c.measuredFiles).toEqual(['a', 'c']);
    c.measureOnly(['c', 'b']);
    expect([c.measures('a'), c.measures('c'), c.measuredFiles]).toEqual([false, true, ['c']]);
  });

  it('reports errors and warnings with only the parts given, and sorts them', () => {
    const c = new CheckContext({ chapters: [{ path: 'chapters/a.md', content: '' }] }, { chapters: [] });
    c.warn('w', 'chapters/a.md', 4, 'later');
    c.error('e', 'book.yml', undefined, 'first', 'do this');
    c.report({ severity: 'note', rule: 'n', file: 'chapters/a.md', message: 'note', line: 1 });
    expect(c.sorted()).toEqual([
      { severity: 'error', rule: 'e', file: 'book.yml', message: 'first', fix: 'do this' },
      { severity: 'note', rule: 'n', file: 'chapters/a.md', message: 'note', line: 1 },
      { severity: 'warning', rule: 'w', file: 'chapters/a.md', message: 'later', line: 4 },
    ]);
  });
});
