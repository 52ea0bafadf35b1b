import { defaultOptions, mystParse } from 'myst-parser';
import { VFile } from 'vfile';
import { describe, expect, it } from 'vitest';
import { scanFences } from './fences';
import { parseChapterMyst } from './parse';

function fences(text: string) {
  const { tree } = parseChapterMyst(text, 'chapters/a.md');
  return scanFences(tree, text.split(/\r?\n/), 'chapters/a.md');
}

describe('fence scanner on real parses', () => {
  it('explains an exercise with as many colons as its answer', () => {
    const text = [
      'Intro.',
      '',
      ':::{exercise} ex-1',
      ':concepts: a',
      '',
      ':::{answer} number',
      ':expect: 3',
      ':::',
      ':::',
      '',
    ].join('\n');
    expect(fences(text)).toEqual([
      {
        severity: 'error',
        rule: 'fence-nesting',
        file: 'chapters/a.md',
        message:
          '{exercise ex-1} is opened with 3 colons, no more than the {answer number} inside it, so the fence at line 8 that should close {answer number} closes {exercise ex-1}',
        line: 3,
        directive: 'exercise ex-1',
        fix: 'open it with "::::" and close it with "::::": a directive needs more colons than the directives inside it',
      },
      {
        severity: 'error',
        rule: 'fence-stray',
        file: 'chapters/a.md',
        message: 'the ":::" at line 9 closes nothing, so it starts a code block that runs on to line 9',
        line: 9,
        fix: 'remove it; a directive that holds other directives needs more colons than they have, e.g. ::::{exercise} around :::{answer}',
      },
    ]);
  });

  it('explains a directive that is never closed', () => {
    const text = ['::::{exercise} ex-1', ':concepts: a', '', ':::{hint}', 'Look again.', '', 'More text.', '::::'].join(
      '\n',
    );
    expect(fences(text)).toEqual([
      {
        severity: 'error',
        rule: 'fence-unclosed',
        file: 'chapters/a.md',
        message: '{hint} opened with 3 colons is never closed, so it runs on to the end of {exercise ex-1}',
        line: 4,
        directive: 'hint',
        fix: 'add a ":::" line after its last block',
      },
    ]);
    const top = fences(['# T', '', ':::{hint}', 'text'].join('\n'));
    expect(top.map((d) => [d.rule, d.line, d.message])).toEqual([
      ['fence-unclosed', 3, '{hint} opened with 3 colons is never closed, so it runs on to the end of the chapter'],
    ]);
  });

  it('explains a closing fence with fewer colons than the opening', () => {
    const text = [
      '::::{exercise} ex-1',
      ':concepts: a',
      '',
      'Question.',
      ':::',
      '',
      'Outside, or so the author thinks.',
    ].join('\n');
    const found = fences(text);
    expect(found[0]).toEqual({
      severity: 'error',
      rule: 'fence-unclosed',
      file: 'chapters/a.md',
      message: '{exercise ex-1} opened with 4 colons is never closed, so it runs on to the end of the chapter',
      line: 1,
      directive: 'exercise ex-1',
      fix: 'add a "::::" line after its last block',
    });
    expect(found[1]).toEqual({
      severity: 'error',
      rule: 'fence-mismatch',
      file: 'chapters/a.md',
      message:
        '{exercise ex-1} is opened with 4 colons but closed with 3 at line 5; a 3-colon fence cannot close it, so the blocks after line 5 run into it',
      line: 1,
      directive: 'exercise ex-1',
      fix: 'close it with "::::": a closing fence needs at least as many colons as its opening fence',
    });
    expect(found).toHaveLength(2);
  });

  it('finds nothing in well-nested fences, even with blanks before them', () => {
    const text = [
      '::::{exercise} ex-1',
      ':concepts: a',
      '',
      '  :::{answer} number',
      '  :expect: 1',
      '  :::',
      '',
      ':::{solution}',
      'One.',
      ':::',
      '::::',
    ].join('\n');
    expect(fences(text)).toEqual([]);
  });
});

describe('parsing with the own directives', () => {
  it('registers the own names for one parse only, even when a directive throws', () => {
    const directives = defaultOptions.directives;
    const roles = defaultOptions.roles;
    parseChapterMyst(':::{exercise} e\n:::\n', 'a.md');
    expect(defaultOptions.directives).toBe(directives);
    expect(defaultOptions.roles).toBe(roles);
    const figure = directives.find((d) => d.name === 'figure')!;
    const run = figure.run;
    figure.run = () => {
      throw new Error('boom');
    };
    try {
      expect(() => parseChapterMyst(':::{figure} x.png\n:::\n', 'a.md')).toThrow('boom');
    } finally {
      figure.run = run;
    }
    expect(defaultOptions.directives).toBe(directives);
    expect(defaultOptions.roles).toBe(roles);
    expect(directives.find((d) => d.name === 'admonition')!.alias).toContain('hint');
    const vfile = new VFile();
    mystParse(':::{exercise} e\n:::\n', { vfile });
    expect(vfile.messages.map((m) => m.reason)).toEqual(['unknown directive: exercise']);
  });

  it('keeps the parser behaviour the compiler leans on', () => {
    const { tree, file } = parseChapterMyst(
      [
        '::::{exercise} ex-1',
        ':concepts: a, b',
        ':reprint:',
        'Text {x}`a + b`.',
        '',
        ':::{hint} sign',
        'Look.',
        ':::',
        '::::',
        '',
        ':::{important}',
        'Key.',
        ':::',
      ].join('\n'),
      'a.md',
    );
    const reasons = file.messages.map((m) => m.reason);
    expect(reasons).toEqual([
      'unexpected option "concepts" provided (in exercise)',
      'unexpected option "reprint" provided (in exercise)',
    ]);
    const wrapper = tree.children![0];
    expect(wrapper).toMatchObject({
      type: 'mystDirective',
      name: 'exercise',
      position: { start: { line: 1 }, end: { line: 9 } },
    });
    const raw = wrapper.children![0];
    expect(raw).toMatchObject({
      type: 'fennRaw',
      name: 'exercise',
      arg: 'ex-1',
      options: { concepts: 'a, b', reprint: '' },
    });
    const paragraph = raw.children![0];
    expect(paragraph.children![1]).toMatchObject({
      type: 'mystRole',
      children: [{ type: 'fennRawRole', value: 'a + b' }],
    });
    expect(raw.children![1]).toMatchObject({
      type: 'mystDirective',
      name: 'hint',
      children: [{ type: 'fennRaw', name: 'hint', arg: 'sign' }],
    });
    expect(tree.children![1]).toMatchObject({
      type: 'mystDirective',
      name: 'important',
      children: [{ type: 'admonition', kind: 'important' }],
    });
  });
});
