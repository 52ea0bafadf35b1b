import { describe, expect, it } from 'vitest';
import { texToTypst, tryTexToTypst } from './tex-to-typst';

describe('texToTypst', () => {
  it.each([
    ['\\frac{1}{2}', 'display(frac(1, 2))'],
    ['\\tfrac12', 'inline(frac(1, 2))'],
    ['|x|', 'abs(x)'],
    ['\\left| x \\right|', 'abs(x)'],
    ['\\left\\| v \\right\\|', 'norm(v)'],
    ['\\left( \\frac{a}{b} \\right]', 'lr(( display(frac(a, b)) ])'],
    ['\\left. f \\right|_{0}^{1}', 'lr(f bar.v)_0^1'],
    ['90^\\circ', '90 degree'],
    ['\\text{m/s}', '"m/s"'],
    ['\\text{a#b@c"d\\textbackslash}', '"a\\u{23}b\\u{40}c\\"d\\\\"'],
    ['\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}', 'mat(delim: "(", 1, 2; 3, 4)'],
    ['\\begin{matrix}a&b\\\\\\end{matrix}', 'mat(delim: #none, a, b)'],
    [
      'f(x) = \\begin{cases} x & x > 0 \\\\ -x & \\text{otherwise} \\end{cases}',
      'f ( x ) = cases(x & x gt 0, - x & "otherwise")',
    ],
    ['\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}', 'a & = b \\ c & = d'],
    ['x_{i}^{2}', 'x_i^2'],
    ['x_{ij}^{n+1}', 'x_(i j)^(n + 1)'],
    ["f''(x)", "f'' ( x )"],
    ['{a+b}^2', 'attach(a + b, t: 2)'],
    ['\\sqrt[3]{x}', 'root(3, x)'],
    ['\\sqrt{x^2+1}', 'sqrt(x^2 + 1)'],
    ['\\vec{v} \\cdot \\hat{n}', 'arrow(v) dot.op hat(n)'],
    ['\\mathbf{F} = m\\mathbf{a}', 'bold(upright(F)) = m bold(upright(a))'],
    ['\\operatorname*{argmax}_x f', 'op("argmax", limits: #true)_x f'],
    ['\\sin^2\\theta + \\cos^2\\theta = 1', 'sin^2 theta + cos^2 theta = 1'],
    ['\\sum_{k=1}^{n} k', 'sum_(k = 1)^n k'],
    ['a, b; c', 'a , b \\; c'],
    ['f(a, b)', 'f ( a , b )'],
    ['\\frac{a, b}{2}', 'display(frac(a \\, b, 2))'],
    ['x \\le y \\neq z', 'x <= y != z'],
    ['a \\, b \\quad c', 'a thin b quad c'],
    ['\\epsilon \\varepsilon \\phi \\varphi', 'epsilon.alt epsilon phi.alt phi'],
    ['3 \\times 10^{8}', '3 times 10^8'],
    ['\\bigl( x \\bigr)', '( x )'],
    ['% a comment\nx', 'x'],
    ['a/b < c', 'a \\/ b lt c'],
  ])('%s → %s', (tex, typst) => {
    expect(texToTypst(tex)).toBe(typst);
  });

  it('sets fractions for running text when inline', () => {
    expect(texToTypst('\\frac{1}{2}', { inline: true })).toBe('frac(1, 2)');
    expect(texToTypst('\\dfrac{1}{2}', { inline: true })).toBe('frac(1, 2)');
    expect(texToTypst('\\tfrac{1}{2}', { inline: true })).toBe('inline(frac(1, 2))');
  });

  it.each([
    ['x^2^3', 'a double superscript (x^a^b)', 'use braces: x^{a^b} or {x^a}^b'],
    ['x_a_b', 'a double subscript (x_a_b)', 'use braces: x_{a_b} or {x_a}_b'],
    [
      '\\text{$x$}',
      '\\text{...} contains math or a command',
      'keep \\text{...} to plain words and put math outside it',
    ],
    [
      '\\text{\\alpha}',
      '\\text{...} contains math or a command',
      'keep \\text{...} to plain words and put math outside it',
    ],
    ['\\text x', '\\text needs its argument in braces', 'write \\text{...}'],
    ['\\text{ab', '\\text{ is never closed', 'add the missing }'],
    ['x \\', 'the formula ends with a lone backslash', 'remove the trailing \\ or complete the command'],
    ['a & b', '& outside an environment', 'use & only inside \\begin{aligned}, cases or a matrix'],
    ['a }', 'a } closes nothing', 'remove it, or add the { it should close'],
    ['{a', 'a { is never closed', 'add the missing }'],
    ['x^', 'a superscript is missing', 'give it an argument, in braces if it is longer than one character'],
    [
      '\\frac{1}',
      "\\frac's denominator is missing",
      'give it an argument, in braces if it is longer than one character',
    ],
    ['\\sqrt[3{x}', '\\sqrt[ is never closed', 'add the missing ]'],
    [
      '\\operatorname{a_b}',
      '\\operatorname{a_b} must name an operator in letters',
      'write \\operatorname{name} with letters only',
    ],
    [
      '\\left< x \\right>',
      '\\left< is not a delimiter',
      'use one of ( ) [ ] \\{ \\} | \\| \\langle \\rangle, or . for none',
    ],
    ['\\left', '\\left needs a delimiter', 'write \\left( or \\left. for none'],
    ['\\left( x', '\\left has no matching \\right', 'add \\right) (or the delimiter you need)'],
    ['x \\right)', '\\right has no matching \\left', 'add \\left before it, or remove it'],
    [
      '\\begin{array}{cc} 1 \\end{array}',
      '\\begin{array} is not supported in print math',
      'use aligned, cases, matrix, pmatrix, bmatrix, Bmatrix, vmatrix or Vmatrix',
    ],
    [
      '\\begin{pmatrix} 1 \\end{bmatrix}',
      '\\begin{pmatrix} is closed by \\end{bmatrix}',
      'close it with \\end{pmatrix}',
    ],
    ['\\begin{pmatrix} 1', '\\begin has no matching \\end', 'add the \\end{...}'],
    ['x \\end{pmatrix}', '\\end has no matching \\begin', 'add the \\begin{...}'],
    [
      '{\\color{red} x}',
      '\\color is not supported in print math',
      'rewrite the formula without \\color; the print converter knows the common LaTeX math commands (fractions, roots, Greek letters, accents, \\left...\\right, matrices, cases, aligned)',
    ],
  ])('%s fails: %s', (tex, message, fix) => {
    const result = tryTexToTypst(tex);
    expect(result.ok).toBe(false);
    if (!result.ok) expect([result.error.message, result.error.fix]).toEqual([message, fix]);
  });
});
