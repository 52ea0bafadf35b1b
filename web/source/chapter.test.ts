import { describe, expect, it } from 'vitest';
import { compileChapter } from './chapter';

const compile = (lines: string[]) => compileChapter(lines.join('\n'), 'chapters/a.md').diagnostics;

describe('compiling a chapter', () => {
  it('turns parser messages into diagnostics, with a suggestion for an unknown directive', () => {
    expect(compile(['Text {foo}`x`.', '', ':::{exerise} e', ':::', '', ':::{zzzz}', ':::'])).toEqual([
      { severity: 'error', rule: 'myst:role-known', file: 'chapters/a.md', message: 'unknown role: foo', line: 1 },
      {
        severity: 'error',
        rule: 'myst:directive-known',
        file: 'chapters/a.md',
        message: 'unknown directive: exerise',
        line: 3,
        fix: 'did you mean {exercise}?',
      },
      {
        severity: 'error',
        rule: 'myst:directive-known',
        file: 'chapters/a.md',
        message: 'unknown directive: zzzz',
        line: 6,
        fix: 'check the directive name',
      },
    ]);
  });

  it('reports an option an own directive does not know once, not again for the parser', () => {
    const found = compile([
      '::::{check} number',
      ':id: c',
      ':expect: 1',
      ':colour: red',
      '::::',
      '',
      ':::{figure} a.png',
      ':colour: red',
      ':::',
    ]);
    expect(found.map((d) => [d.rule, d.line, d.severity])).toEqual([
      ['option-unknown', 4, 'error'],
      ['myst:directive-options-correct', 8, 'warning'],
    ]);
  });

  it('orders the findings by line, keeping the order of equal lines', () => {
    const found = compile([':::{exercise} e', ':concepts: c', ':::{answer} number', ':id: a', ':::', ':::']);
    expect(found.map((d) => [d.rule, d.line])).toEqual([
      ['fence-nesting', 1],
      ['solution-count', 1],
      ['option-missing', 3],
      ['fence-stray', 6],
    ]);
  });
});
