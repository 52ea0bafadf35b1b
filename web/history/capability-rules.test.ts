import { describe, expect, it } from 'vitest';
import { chapterNeeds, importsTurtle } from './capability-rules';
import { checkFolder, SOUND_BOOK } from './check-fixtures';

const withCapabilities = (required: string, optional = '') =>
  SOUND_BOOK['book.yml'].replace(
    'required: [math@1]\n  optional: []',
    `required: [${required}]\n  optional: [${optional}]`,
  );

describe('capability rules', () => {
  it.each([
    [
      'pythn@2026.1',
      'capability-unknown',
      '"pythn@2026.1" names no capability fenn knows (SPEC 5: math, views, canvas, python, python-sci, python-native, scene, tutor)',
      'did you mean python? Write python@2026.1',
    ],
    [
      'graphics@1',
      'capability-unknown',
      expect.stringContaining('"graphics@1" names no capability'),
      'remove it, or correct the name',
    ],
    [
      'views@2',
      'capability-version',
      '"views@2" asks for version 2 of views, but this engine provides views@1, and a core capability changes behaviour only between major versions (SPEC 5)',
      'use views@1',
    ],
    [
      'python@2025.9',
      'capability-profile',
      '"python@2025.9" names a runtime profile this engine does not have, so its graders cannot be self-tested or run',
      'use python@2026.1',
    ],
  ])('%s', async (entry, rule, message, fix) => {
    const result = await checkFolder({ 'book.yml': withCapabilities(`math@1, ${entry}`) });
    expect(result.diagnostics).toEqual([expect.objectContaining({ rule, file: 'book.yml', line: 8, message, fix })]);
  });

  it('accepts a minor version of a core capability and reports a duplicate', async () => {
    expect((await checkFolder({ 'book.yml': withCapabilities('math@1.2') })).diagnostics).toEqual([]);
    const twice = await checkFolder({ 'book.yml': withCapabilities('math@1', 'math@1') });
    expect(twice.diagnostics.map((d) => [d.rule, d.message])).toEqual([
      ['capability-duplicate', 'capability "math" is declared twice'],
    ]);
  });

  it('reports what a chapter needs and book.yml does not declare, with the list it belongs in', async () => {
    const chapter = `${SOUND_BOOK['chapters/01-speed.md']}\n\`\`\`{cell} python\nimport numpy, turtle\nturtle.forward(10)\n\`\`\`\n`;
    const result = await checkFolder({ 'chapters/01-speed.md': chapter });
    expect(result.diagnostics.map((d) => [d.rule, d.line, d.message, d.fix])).toEqual([
      [
        'capability-missing',
        60,
        'python cell needs the "python" capability, which book.yml does not declare',
        'add python@2026.1 to capabilities.optional (optional: the reader still opens the chapters that do not need it) in book.yml',
      ],
      [
        'capability-missing',
        60,
        'python cell, which draws with the turtle, needs the "canvas" capability, which book.yml does not declare',
        'add canvas@1 to capabilities.optional (optional: the reader still opens the chapters that do not need it) in book.yml',
      ],
    ]);
    expect(result.summary.capabilities).toEqual({ 'chapters/01-speed.md': ['math@1', 'python', 'canvas'] });
  });
});

describe('importsTurtle and chapterNeeds', () => {
  it.each([
    ['import turtle', true],
    ['import numpy, turtle as t', true],
    ['from turtle import Turtle', true],
    ['from turtle.shapes import square', true],
    ['# import turtle', false],
    ['x = 1; import turtle', true],
    ['import turtles', false],
    ['print("import turtle")', false],
  ])('%s', (code, expected) => {
    expect(importsTurtle(code)).toBe(expected);
  });

  it('records each capability once, with its first node', () => {
    const needs = chapterNeeds([
      { type: 'paragraph', children: [{ type: 'fenn:x', expr: 'pi', position: { start: { line: 2, column: 1 } } }] },
      { type: 'fenn:explore', id: 'ex', python: { file: 'scenes/m.py' }, position: { start: { line: 5, column: 1 } } },
    ]);
    expect(needs).toEqual([
      { name: 'math', line: 2, why: '{x} role' },
      { name: 'views', line: 5, why: 'explore "ex"' },
      { name: 'python', line: 5, why: 'explore "ex", whose model is Python,' },
    ]);
  });
});
