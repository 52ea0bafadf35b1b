import { describe, expect, test } from 'vitest';
import type { ContentNode } from './content';
import { isAnswerView, isId, isNode, isWorkingLevel, viewDimension } from './content';
import type { Manifest } from './book';
import {
  alphabet,
  anchorId,
  anchors,
  attemptStatus,
  chapterKey,
  chapterNumbers,
  firstChapterNumber,
  frontAndBack,
  fullTitle,
  inChapterList,
  inputMode,
  isVisible,
  parseCapability,
  plainText,
  quotedText,
  quotedWithRest,
  releaseCounts,
  reprintRule,
  seriesKey,
  slug,
  startsQuoted,
  texToText,
  workingMode,
} from './model';

const text = (value: string): ContentNode => ({ type: 'text', value });
const heading = (value: string, depth = 2): ContentNode => ({ type: 'heading', depth, children: [text(value)] });

describe('slugs', () => {
  test.each([
    ['Results', 'results'],
    ['  Speed & Velocity!  ', 'speed-velocity'],
    ['Café au lait', 'cafe-au-lait'],
    // The rule removes combining marks after decomposition; ß does not decompose and
    // is not a-z, so it becomes a hyphen like any other character.
    ['Über Größen', 'uber-gro-en'],
    ['ﬁnal ½', 'final-1-2'],
    ['Ωmega', 'mega'],
    ['---', ''],
    ['x²', 'x2'],
  ])('%j gives %j', (input, expected) => expect(slug(input)).toBe(expected));
});

describe('anchors', () => {
  test('headings take slugs made unique, or the label of the target before them', () => {
    const children: ContentNode[] = [
      heading('Results'),
      heading('Results'),
      { type: 'mystTarget', label: 'key-idea' },
      { type: 'comment', value: 'between' },
      heading('The key idea'),
      heading('Key idea'),
      heading('!!!'),
      { type: 'fenn:exercise', id: 'results-3', children: [] },
      heading('Exercise runner'),
      { type: 'math', value: 'x', label: 'eq-1' },
      heading('Eq 1'),
    ];
    const a = anchors(children);
    expect(children.filter((n) => n.type === 'heading').map((n) => anchorId(n, a))).toEqual([
      'results',
      'results-2',
      'key-idea',
      'key-idea-2',
      'section',
      'exercise-runner',
      'eq-1-2',
    ]);
    expect(anchorId(children[2], a)).toBeUndefined();
    expect(isVisible(children[2], a)).toBe(false);
    expect(isVisible(children[3], a)).toBe(false);
    expect(anchorId(children[7], a)).toBe('exercise-results-3');
  });

  test('reserved ids of blocks and labels push headings aside', () => {
    const children: ContentNode[] = [
      { type: 'container', kind: 'figure', enumerator: '1', label: 'results', children: [] },
      { type: 'blockquote', children: [heading('Results')] },
    ];
    const a = anchors(children);
    expect(anchorId(children[1].children![0], a)).toBe('results-2');
    expect(anchorId(children[0], a)).toBe('results');
  });

  test('ids of the other kinds', () => {
    const nodes: ContentNode[] = [
      { type: 'fenn:cell', code: '1' },
      { type: 'paragraph', children: [{ type: 'fenn:cell', code: '2' }] },
      { type: 'fenn:explore', id: 'slope' },
      { type: 'fenn:check', id: 'c1' },
      { type: 'fenn:gate', id: 'g' },
      { type: 'fenn:exercise' },
      { type: 'mystTarget', label: 'free' },
      { type: 'mystTarget', label: 'stuck', attached: true },
      { type: 'fenn:xmath', label: 'inline', display: false, tex: [], children: [] },
      { type: 'fenn:xmath', label: 'shown', display: true, tex: [], children: [] },
      { type: 'container', kind: 'figure', label: 'unnumbered', children: [] },
      { type: 'image', label: 'pic', enumerator: '2', url: 'assets/a.png' },
      { type: 'image', label: 'plain', url: 'assets/b.png' },
      { type: 'html', value: '<b>' },
    ];
    const a = anchors(nodes);
    const ids = [nodes[0], nodes[1].children![0], ...nodes.slice(2)].map((n) => anchorId(n, a));
    expect(ids).toEqual([
      'fenn-cell-1',
      'fenn-cell-2',
      'explore-slope',
      'check-c1',
      'gate-g',
      undefined,
      'free',
      undefined,
      undefined,
      'shown',
      undefined,
      'pic',
      undefined,
      undefined,
    ]);
    expect(nodes.map((n) => isVisible(n, a))).toEqual([...Array(7).fill(true), false, ...Array(5).fill(true), false]);
  });
});

describe('chapter files that are not quite trees', () => {
  // A chapter only has to hold a "children" list to open; what is inside comes
  // from the book and may be anything.
  test('entries that are not nodes are passed over, and node kinds are never looked up on Object', () => {
    const odd = [null, 3, 'x', [heading('In a list')]] as unknown as ContentNode[];
    const children: ContentNode[] = [
      ...odd,
      { type: 'mystTarget', label: 'kept' },
      null as unknown as ContentNode,
      heading('Target after null'),
      {
        type: 'heading',
        depth: 2,
        children: [null, text('Odd '), { type: 'emphasis', children: 'not a list' }, text('one')],
      } as unknown as ContentNode,
      { type: 'constructor', id: 'x' },
      { type: 'toString', id: 'y', children: [{ type: 'fenn:cell', code: '1' }] },
    ];
    const a = anchors(children);
    const headings = children.filter((n) => isNode(n) && n.type === 'heading');
    expect(headings.map((n) => anchorId(n, a))).toEqual(['target-after-null', 'odd-one']);
    expect([...a.taken]).toEqual(['kept', 'target-after-null', 'odd-one']);
    expect(anchorId(children[8], a)).toBeUndefined();
    expect(anchorId(children[9].children![0], a)).toBe('fenn-cell-1');
    expect(
      plainText({
        type: 'paragraph',
        children: [null, text('a'), { type: 'strong', children: 'b' }],
      } as unknown as ContentNode),
    ).toBe('a');
    expect(
      plainText({
        type: 'fenn:xmath',
        tex: ['x = ', ''],
        children: [null, { type: 'fenn:x', expr: 'v' }],
      } as unknown as ContentNode),
    ).toBe('x = v');
    expect(
      workingMode({
        type: 'fenn:exercise',
        children: [null, { type: 'fenn:starter', code: '' }],
      } as unknown as ContentNode),
    ).toBe('off');
  });
});

describe('plain text and TeX', () => {
  test('plain text of nodes', () => {
    const para: ContentNode = {
      type: 'paragraph',
      children: [
        text('Speed '),
        { type: 'inlineMath', value: 'v' },
        text(' is '),
        { type: 'fenn:x', expr: 'd/t' },
        {
          type: 'fenn:xmath',
          tex: ['a = ', ' + ', ''],
          children: [
            { type: 'fenn:x', expr: 'b' },
            { type: 'fenn:x', expr: 'c' },
          ],
        },
        { type: 'break' },
      ],
    };
    expect(plainText(para)).toBe('Speed v is d/ta = b + c');
  });

  test.each([
    ['\\frac{x+1}{2}', '(x+1)/2'],
    ['x^2', 'x²'],
    ['x^{ab}', 'x^(ab)'],
    ['x^{-1}', 'x⁻¹'],
    ['x_{10}', 'x₁₀'],
    ['a_{ij}', 'a_(ij)'],
    ['f^{\\prime}', 'f′'],
    ['\\sqrt[3]{8}', '∛8'],
    ['\\sqrt{2}', '√2'],
    ['\\sqrt[4]{x}', '∜x'],
    ['\\sqrt[n]{x}', 'ⁿ√x'],
    ['\\frac{1}{2}', '1/2'],
    ['\\dfrac{0.5}{\\pi}', '0.5/π'],
    ['\\tfrac{\\vec{v}}{2t}', 'v⃗/(2t)'],
    ['\\alpha + \\beta \\le \\gamma', 'α + β ≤ γ'],
    ['a - b', 'a − b'],
    ['a~b', 'a b'],
    ['a & b \\\\ c & d', 'a , b ; c , d'],
    ['\\mathbb{R}^n', 'ℝⁿ'],
    ['\\mathbb{constructor}', 'constructor'],
    ['\\left( x \\right.', '( x'],
    ['\\left\\{ x \\right\\}', '{ x }'],
    ['\\big\\| v \\big\\|', '‖ v ‖'],
    ['\\left\\langle u, v \\right\\rangle', '⟨ u, v ⟩'],
    ['\\begin{pmatrix} 1 & 2 \\end{pmatrix}', '1 , 2'],
    ['\\not\\in', '∈\u0338'],
    ['\\not{=}', '=\u0338'],
    ['\\text{m/s}', 'm/s'],
    ['\\mathrm {kg}', 'kg'],
    ['\\unknowncommand x', 'unknowncommand x'],
    ['a\\,b\\;c\\:d\\>e\\ f\\!g', 'a b c d e fg'],
    ['a\\quad b\\qquad c', 'a b c'],
    ['\\sin x + \\ln(y)', 'sin x + ln(y)'],
    ['\\hat{x} \\bar{y} \\dot{z} \\ddot{w} \\tilde{u}', 'x\u0302 y\u0304 z\u0307 w\u0308 u\u0303'],
    ['  x   \n y  ', 'x y'],
    ['{{a}}', 'a'],
    ['x^', 'x^'],
    ['\\', ''],
    ['a}b', 'ab'],
  ])('%j reads %j', (tex, expected) => expect(texToText(tex)).toBe(expected));
});

describe('chapter numbers and titles', () => {
  const base = { front: ['preface'], back: ['appendix.md'] } as Partial<Manifest> as Manifest;
  const chapters = ['chapters/preface.md', 'chapters/one.md', 'chapters/two.md', 'chapters/appendix.md'];

  test('front and back matter take no number', () => {
    expect(chapterNumbers(chapters, base)).toEqual([undefined, 1, 2, undefined]);
    expect(
      chapterNumbers(
        chapters.map((file) => ({ file })),
        base,
      ),
    ).toEqual([undefined, 1, 2, undefined]);
  });

  test('a series first chapter moves the count', () => {
    const m = { ...base, series: { id: 's', title: 'S', number: 2, firstChapter: 5 } };
    expect(chapterNumbers(chapters, m)).toEqual([undefined, 5, 6, undefined]);
    expect(firstChapterNumber(m)).toBe(5);
    expect(seriesKey(m)).toBe('s#1');
    expect(seriesKey({ ...m, edition: 3 })).toBe('s#3');
    expect(seriesKey(base)).toBeUndefined();
  });

  test('packaged numbers replace counted ones, never for front matter', () => {
    const m = { ...base, packaged: { numbers: { two: 7, preface: 9 }, coming: [], showComing: true } };
    expect(chapterNumbers(chapters, m)).toEqual([undefined, 1, 7, undefined]);
  });

  test('the list form: unnumbered keys and a first number', () => {
    expect(chapterNumbers(['a.md', 'b.md', 'c.md'], ['b'], 3)).toEqual([3, undefined, 4]);
    expect(chapterNumbers(['a.md', 'b.md'])).toEqual([1, 2]);
  });

  test('release counts of a book still being released', () => {
    const coming = [
      { number: 3, title: 'Three' },
      { number: 4, title: 'Four' },
    ];
    const m = { ...base, packaged: { numbers: {}, status: 'in-progress' as const, coming, showComing: true } };
    expect(releaseCounts(chapters, m)).toEqual({ released: 2, total: 4 });
    expect(releaseCounts(chapters, { ...m, packaged: { ...m.packaged, showComing: false } })).toEqual({ released: 2 });
    expect(releaseCounts(chapters, base)).toBeUndefined();
  });

  test('chapter keys, lists and titles', () => {
    expect(chapterKey('chapters/01-intro.md')).toBe('01-intro');
    expect(chapterKey('cafe\u0301.md')).toBe('caf\u00e9');
    expect(chapterKey('a/b.json')).toBe('b.json');
    expect(inChapterList('chapters/preface.md', ['preface'])).toBe(true);
    expect(inChapterList('preface', undefined)).toBe(false);
    expect(reprintRule('chapters/03-guest.md', ['03-guest.md'])).toBe(true);
    expect(reprintRule('chapters/03-guest.md', ['04-other'])).toBe(false);
    expect(frontAndBack(base)).toEqual(['preface', 'appendix.md']);
    expect(frontAndBack({})).toBeUndefined();
    expect(fullTitle({ title: 'A' })).toBe('A');
    expect(fullTitle({ title: 'A', subtitle: 'B' })).toBe('A: B');
  });
});

describe('small rules', () => {
  test.each([
    ['math@1', { name: 'math', version: '1' }],
    ['  python@2026.1 ', { name: 'python', version: '2026.1' }],
    ['python-sci@1.2.3', { name: 'python-sci', version: '1.2.3' }],
    ['1math@1', undefined],
    ['math@', undefined],
    ['math@1.x', undefined],
    ['ma th@1', undefined],
  ])('capability %j', (input, expected) => expect(parseCapability(input)).toEqual(expected));

  test('attempt status', () => {
    expect(attemptStatus([{ status: 'pass' }, { status: 'pass' }])).toBe('pass');
    expect(attemptStatus([{ status: 'pass' }, { status: 'wrong' }, { status: 'syntax' }])).toBe('wrong');
    expect(attemptStatus([{ status: 'wrong' }, { status: 'grader-error' }])).toBe('grader-error');
    expect(attemptStatus([])).toBe('pass');
  });

  test.each([
    ['"abc"', 'abc', false],
    ["  'a\"b'  ", 'a"b', false],
    ['"a\\"b"', 'a"b', false],
    ['"a\\\\"', 'a\\', false],
    ['"a\\nb"', undefined, false],
    ['"abc', undefined, false],
    ['"a"b"', undefined, true],
    ['"a" and more', undefined, true],
    ['"a"   ', 'a', false],
    ['"', undefined, false],
    ['abc', undefined, false],
    ['"a\\"', undefined, false],
  ])('quoted %j', (input, inner, withRest) => {
    expect(quotedText(input)).toBe(inner);
    expect(quotedWithRest(input)).toBe(withRest);
  });

  test('starts quoted', () => {
    expect(startsQuoted('  "x')).toBe(true);
    expect(startsQuoted("'")).toBe(true);
    expect(startsQuoted('x"')).toBe(false);
  });

  test('alphabets', () => {
    const hex = alphabet(' HEX ');
    expect(hex.ok && hex.chars).toBe('0-9A-Fa-f');
    expect(hex.ok && ['a', 'F', '9', 'g'].map(hex.has)).toEqual([true, true, true, false]);
    expect(alphabet('z-a')).toEqual({ ok: false, message: 'the range z-a is reversed', fix: 'write a-z' });
    expect(alphabet('   ')).toEqual({
      ok: false,
      message: 'the alphabet is empty',
      fix: 'name one (binary, digits, decimal, hex, letters, upper, lower, alnum) or list its characters, such as A-Z',
    });
    const custom = alphabet('ACGT-');
    expect(custom.ok && ['A', 'T', '-', 'B', 'AC'].map(custom.has)).toEqual([true, true, true, false, false]);
    const greek = alphabet('α-ω😀');
    expect(greek.ok && ['β', '😀', 'a'].map(greek.has)).toEqual([true, true, false]);
    const bin = alphabet('binary');
    expect(bin.ok && ['0', '1', '2'].map(bin.has)).toEqual([true, true, false]);
    // A book's alphabet that happens to spell a member every object has is a plain list.
    const word = alphabet('constructor');
    expect(word.ok && word.chars).toBe('constructor');
    expect(word.ok && ['c', 'z'].map(word.has)).toEqual([true, false]);
  });

  test('input modes', () => {
    const part = (answerType: string, input?: string): ContentNode => ({
      type: 'fenn:answer',
      answerType,
      options: input === undefined ? {} : { input },
    });
    expect(inputMode(part('number', ' numeral '))).toBe('numeral');
    expect(inputMode(part('fraction', 'numeral'))).toBe('numeral');
    expect(inputMode(part('point', 'numeral'))).toBe('expression');
    expect(inputMode(part('vector', 'value'))).toBe('value');
    expect(inputMode(part('table', 'other'))).toBe('expression');
    expect(inputMode(part('number'))).toBe('expression');
    expect(inputMode(part('choice', 'value'))).toBe('expression');
  });

  test('working modes', () => {
    expect(workingMode({ type: 'fenn:exercise', working: 'algebra' })).toBe('algebra');
    expect(workingMode({ type: 'fenn:exercise' })).toBe('plain');
    expect(workingMode({ type: 'fenn:exercise', working: 'algebra', grader: 'graders/g.py::f' })).toBe('off');
    expect(
      workingMode({ type: 'fenn:exercise', working: 'algebra', children: [{ type: 'fenn:starter', code: '' }] }),
    ).toBe('off');
    expect(workingMode({ type: 'fenn:check', working: 'calculator' })).toBe('calculator');
    expect(workingMode({ type: 'fenn:predict', answerType: 'number', working: 'arithmetic' })).toBe('arithmetic');
    expect(workingMode({ type: 'fenn:predict', answerType: 'choice', working: 'arithmetic' })).toBe('off');
    expect(workingMode({ type: 'fenn:check', working: 'sideways' })).toBe('plain');
  });

  test('ids, levels and views', () => {
    expect(['a', 'a-1', 'abc-def-9'].every(isId)).toBe(true);
    expect(['', 'A', 'a--b', '-a', 'a-', 'a_b', 3].some(isId)).toBe(false);
    expect(isWorkingLevel('calculator-only')).toBe(true);
    expect(isWorkingLevel(' plain')).toBe(false);
    expect(
      [{ kind: 'line' }, { kind: 'tape' }, { kind: 'grid' }, { kind: 'map' }, { kind: 'plane' }, null].map(
        viewDimension,
      ),
    ).toEqual([1, 1, 2, undefined, undefined, undefined]);
    expect(isAnswerView({ kind: 'map' })).toBe(true);
    expect(isAnswerView({ kind: 'plane' })).toBe(false);
  });
});
