import { describe, expect, it } from 'vitest';
import type { Diagnostic } from '../history/diagnostic';
import { styleCheck } from '../history/style';
import { compileChapter } from './chapter';
import { OWN_NAMES } from './parse';
import { type ChapterNodes, bookIdsUnique, resolveReferences } from './references';

/** A small seeded generator, so a failing chapter can be made again from its seed. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const pick = <T>(list: readonly T[]): T => list[Math.floor(next() * list.length)];
  return { next, pick, int: (n: number) => Math.floor(next() * n) };
}

const NAMES = [
  ...OWN_NAMES,
  ...OWN_NAMES,
  'important',
  'figure',
  'note',
  'exerise',
  'answr',
  'x',
  '',
  'admonition',
  'code',
];
const OPTIONS = [
  'id',
  'expect',
  'concepts',
  'variants',
  'vars',
  'where',
  'grader',
  'runtime',
  'timeout',
  'params',
  'view',
  'model',
  'series',
  'readout',
  'print',
  'step',
  'repeat',
  'sequence',
  'seed',
  'mistakes',
  'tolerance',
  'units',
  'allow',
  'label',
  'form',
  'input',
  'types',
  'distractors',
  'indent',
  'partial',
  'colouring',
  'rows',
  'cols',
  'sign',
  'case',
  'alphabet',
  'normalize',
  'certifies',
  'requires',
  'output',
  'run',
  'working',
  'reprint',
  'show-time',
  'start',
  'bogus',
];
const VALUES = [
  '',
  '1',
  '0',
  '-3',
  '1.5 s',
  '500ms',
  'a, b',
  'a,, b',
  'all of [a, b]',
  '3 of [a]',
  'x = 1; y = 2',
  'T = 300 K in 200..600 K',
  'v = vector(1, 2) drag',
  'k = choose(1, 2)',
  'plane(-5..5, -5..5)',
  'plot(y, x in 0..10)',
  'line(0..1, ticks 0.1)',
  'map("AB", "CD")',
  'grid(2, 2)',
  'tape(4)',
  'histogram(xs, x in 0..1, 3, share)',
  'contour(f, x in 0..1, y in 0..1)',
  'sequence',
  'graph(E)',
  'spiral(',
  'f(a, [b',
  ')',
  '"unclosed',
  "it's",
  'a, b = python:graders/m.py::f',
  'python:graders/x.py',
  'graders/a.py::f',
  'graders/../a.py::f',
  'graders/.a.txt::g',
  'same-structure',
  'mixed, improper',
  'numeral',
  'value',
  'proper',
  'fewest',
  '[[1, 2], [3, 4]]',
  'r1c1 = 2; x = 3',
  'number; a = text',
  'z-a',
  'A-Z',
  '"HELLO" | "BYE"',
  'halved = x/2; sign = -x',
  'typo = "A;B"',
  'a = r1c1: 2',
  'true',
  'false',
  'maybe',
  'T in [1, 1]',
  'p in kPa as',
  '9007199254740992',
  'x = [1, 2]; y = [1]',
  'last line',
  'line 0',
  'algebra',
  'calc',
  '{x}`a`',
  '$x$',
  '((((((',
  ']]]]',
];
const PROSE = [
  'Plain text with {x}`a + b` and ({x}`p`, {x}`q`).',
  'Broken role {x}`a and more.',
  'Math $t = {x}`a`$ and $u = {x}`b$.',
  'Empty {x}`` role.',
  '$$ E = {x}`m` c^2 $$ (eq-e)',
  'See {ref}`intro` and {numref}`Figure %s <fig-a>` and {numref}`(%s) <nothing>`.',
  '(intro)=',
  '(fig-a)=',
  '# Heading',
  '## Section {x}`n`',
  '- [a] Option A',
  '- [] Empty',
  '- [Bad] Option',
  '- Plain option',
  '* item',
  '| h | [x] |',
  '|---|---|',
  '| ? | [a = 1] |',
  '| [b] | `c|d` |',
  '```python',
  '```',
  '~~~',
  'print(1)!!',
  '',
  '',
  '',
  '<!-- comment -->',
  '% comment',
  '![img](a.png)',
  '> quote',
  '1. first',
  'Clearly great!',
  'Drag the slider.',
];

function chapterText(seed: number): string {
  const r = random(seed);
  const lines: string[] = [];
  const count = 5 + r.int(60);
  for (let i = 0; i < count; i++) {
    const roll = r.next();
    if (roll < 0.25) {
      const colons = ':'.repeat(3 + r.int(3));
      const name = r.pick(NAMES);
      lines.push(
        `${' '.repeat(r.int(2) * 2)}${colons}{${name}}${r.next() < 0.7 ? ` ${r.pick(['ex-1', 'number', 'choice', 'order', 'table', 'text', 'python', 'Bad Id', 'position', 'sign', 'g-1', 'e2', ''])}` : ''}`,
      );
      const options = r.int(4);
      for (let k = 0; k < options; k++) lines.push(`:${r.pick(OPTIONS)}:${r.next() < 0.9 ? ` ${r.pick(VALUES)}` : ''}`);
    } else if (roll < 0.4) lines.push(':'.repeat(3 + r.int(3)));
    else if (roll < 0.45) lines.push(`\`\`\`{${r.pick(NAMES)}} python`);
    else lines.push(r.pick(PROSE));
  }
  return lines.join(r.next() < 0.1 ? '\r\n' : '\n');
}

const KEY_ORDER = ['severity', 'rule', 'file', 'message', 'line', 'column', 'directive', 'fix'];
function keysInOrder(d: Diagnostic): boolean {
  const keys = Object.keys(d);
  if (keys.slice(0, 4).join() !== 'severity,rule,file,message') return false;
  const places = keys.map((k) => KEY_ORDER.indexOf(k));
  return places.every((p, i) => p !== -1 && (i === 0 || p > places[i - 1]));
}

/** The processor time one generated chapter may take to compile and style-check. */
const CHAPTER_CPU_MS = 1000;

/** Processor milliseconds this process used since `started`. */
function cpuMs(started: NodeJS.CpuUsage): number {
  const used = process.cpuUsage(started);
  return (used.user + used.system) / 1000;
}

describe('generated chapters', () => {
  it('compile to nodes and key-ordered diagnostics without an exception, each within a second', () => {
    const chapters: ChapterNodes[] = [];
    const seen = new Set<string>();
    const slow: number[] = [];
    for (let seed = 1; seed <= 2000; seed++) {
      const text = chapterText(seed);
      const file = `chapters/${String(seed).padStart(4, '0')}.md`;
      // Processor time, not wall time: a chapter is slow when the compiler works long on it,
      // not when other work on a loaded machine keeps the test waiting.
      const started = process.cpuUsage();
      let result: ReturnType<typeof compileChapter>;
      try {
        result = compileChapter(text, file);
        styleCheck(text, { child: seed % 2 === 0, lang: seed % 3 === 0 ? 'uk' : 'en' });
      } catch (error) {
        throw new Error(`seed ${seed} threw ${(error as Error).stack}\n--- chapter ---\n${text}`);
      }
      if (cpuMs(started) >= CHAPTER_CPU_MS) slow.push(seed);
      expect(Array.isArray(result.chapter.children), `seed ${seed}`).toBe(true);
      const bad = result.diagnostics.find(
        (d) => !keysInOrder(d) || d.file !== file || typeof d.message !== 'string' || d.message === '',
      );
      expect(bad, `seed ${seed}`).toBeUndefined();
      result.diagnostics.forEach((d) => seen.add(d.rule));
      chapters.push(result.chapter);
    }
    // A collection or a busy machine's cache misses can land on any one chapter: a slow one is
    // timed again, and only a chapter slow every time counts.
    const slowEveryTime = slow.filter((seed) =>
      [0, 1, 2].every(() => {
        const text = chapterText(seed);
        const started = process.cpuUsage();
        compileChapter(text, 'chapters/again.md');
        styleCheck(text, { child: seed % 2 === 0, lang: seed % 3 === 0 ? 'uk' : 'en' });
        return cpuMs(started) >= CHAPTER_CPU_MS;
      }),
    );
    expect(slowEveryTime).toEqual([]);
    // The generator must reach the fence, parser, option and role paths, or the run proves little.
    for (const rule of [
      'fence-nesting',
      'fence-unclosed',
      'fence-mismatch',
      'fence-stray',
      'myst:directive-known',
      'option-invalid',
      'option-unknown',
      'role-unclosed',
      'choice-id',
      'table-grid',
      'directive-placement',
    ]) {
      expect(seen, rule).toContain(rule);
    }
    const diagnostics: Diagnostic[] = [];
    bookIdsUnique(chapters, diagnostics);
    resolveReferences(chapters, diagnostics, ['chapters/0001.md'], ['chapters/0002.md'], 1);
    expect(diagnostics.every(keysInOrder)).toBe(true);
    expect(diagnostics.length).toBeGreaterThan(0);
  }, 600_000); // about a minute alone; ten for a loaded two-core machine, the limit is for hangs
});
