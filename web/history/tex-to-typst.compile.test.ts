// Every formula the converter accepts must compile in a real Typst compiler: the sample book's
// formulas, the documented examples and a table of hard cases.
import { join } from 'node:path';
import { NodeCompiler } from '@myriaddreamin/typst-ts-node-compiler';
import { describe, expect, it } from 'vitest';
import type { ContentNode } from '../reader/package/content';
import { childNodes } from '../reader/package/content';
import { compileBook, compileInputOf } from '../source/book';
import { readBookFolder } from '../source/book-folder';
import { nodeBookFs } from '../source/node-book-fs';
import { texToTypst, tryTexToTypst } from './tex-to-typst';

const compiler = NodeCompiler.create();

/** The errors Typst reports for a document holding the formula, or none. */
function typstErrors(typst: string): string[] {
  const result = compiler.compile({ mainFileContent: `$ ${typst} $\n` });
  const found = result.takeDiagnostics() as { shortDiagnostics?: { severity: number; message: string }[] } | null;
  return (found?.shortDiagnostics ?? []).filter((d) => d.severity === 1).map((d) => d.message);
}

const HARD = [
  // fractions
  '\\frac{1}{2}',
  '\\dfrac{a+b}{c-d}',
  '\\tfrac12',
  '\\cfrac{1}{1+\\cfrac{1}{x}}',
  '\\frac{\\frac{a}{b}}{c}',
  '\\binom{n}{k}',
  'a/b',
  // matrices and environments
  '\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}',
  '\\begin{bmatrix}a\\\\b\\end{bmatrix}',
  '\\begin{Bmatrix}x&y\\end{Bmatrix}',
  '\\begin{vmatrix}a&b\\\\c&d\\end{vmatrix}',
  '\\begin{Vmatrix}1&0\\\\0&1\\end{Vmatrix}',
  '\\begin{matrix}1&2\\\\\\end{matrix}',
  '\\begin{smallmatrix}1&2\\end{smallmatrix}',
  'f(x)=\\begin{cases}x^2 & x\\ge 0\\\\ -x & \\text{otherwise}\\end{cases}',
  '\\begin{aligned} v &= \\frac{d}{t} \\\\ &= 5\\,\\text{m/s} \\end{aligned}',
  '\\begin{gather*} a \\\\ b \\end{gather*}',
  // accents and styles
  '\\vec{v}',
  '\\hat{x} + \\bar{y} + \\tilde{z}',
  '\\dot{x}\\ddot{x}',
  '\\overline{AB}',
  '\\underbrace{a+b}',
  '\\mathbb{R}^n',
  '\\mathcal{L}',
  '\\mathbf{F}=m\\mathbf{a}',
  '\\boldsymbol{\\alpha}',
  '\\mathrm{d}x',
  // operators
  '\\sin^2\\theta+\\cos^2\\theta=1',
  '\\lim_{x\\to 0}\\frac{\\sin x}{x}',
  '\\sum_{k=1}^{n} k^2',
  '\\int_0^1 x\\,dx',
  '\\oint \\vec{E}\\cdot d\\vec{A}',
  '\\operatorname{sgn}(x)',
  '\\operatorname*{argmax}_x f(x)',
  '\\max(a, b)',
  '\\log_{10} 1000 = 3',
  '\\nabla \\times \\vec{B}',
  '\\partial_t u',
  'a \\pm b \\mp c',
  'x \\in \\mathbb{N}',
  'A \\cup B \\cap C \\setminus D',
  '\\forall x \\exists y',
  'p \\Rightarrow q \\iff r',
  'f: A \\to B',
  // text in mathematics
  '\\text{m/s}',
  '5\\ \\text{km}',
  '\\textbf{bold} + \\textit{it}',
  '\\text{a \\& b \\% c \\# d}',
  '\\text{quote " and @}',
  // units and numbers
  '9.81\\,\\mathrm{m/s^2}',
  '3.0 \\times 10^{8}\\,\\text{m/s}',
  '90^\\circ',
  '20\\,^\\circ\\mathrm{C}',
  '1\\,\\text{kg}\\cdot\\text{m}^2',
  // delimiters and bars
  '|x|',
  '\\|v\\|',
  '\\left| x - 1 \\right|',
  '\\left\\| v \\right\\|',
  '\\left( \\frac{a}{b} \\right)',
  '\\left[ 0, 1 \\right)',
  '\\left. \\frac{df}{dx} \\right|_{x=0}',
  '\\left( x \\right.',
  '\\langle u, v \\rangle',
  '\\lfloor x \\rfloor + \\lceil y \\rceil',
  '\\bigl( x \\bigr)',
  '\\lvert a \\rvert',
  '[0, 1)',
  '(a',
  'b]',
  // primes, scripts, spacing
  "f'(x) + f''(x)",
  'x_i^2',
  'x_{i,j}',
  '{a+b}^2',
  'x^{-1}',
  'e^{i\\pi} + 1 = 0',
  'a\\,b\\;c\\quad d\\qquad e\\!f',
  'a, b; c',
  '\\sqrt{2}',
  '\\sqrt[3]{x+1}',
  '\\hbar\\omega',
  '\\ldots, \\cdots, \\vdots, \\ddots',
  '\\epsilon \\varepsilon \\phi \\varphi \\vartheta',
  '\\Gamma \\Delta \\Omega',
  'x \\approx y \\ne z \\le w',
  'a \\ll b \\gg c',
  '\\emptyset \\subseteq A',
  '\\angle ABC',
  '\\triangle ABC',
  "\\alpha'",
  '\\{1, 2\\}',
  'a \\% b',
];

/** The documented examples with the text each must give. */
const EXAMPLES: [string, string][] = [
  ['\\frac{1}{2}', 'display(frac(1, 2))'],
  ['\\tfrac12', 'inline(frac(1, 2))'],
  ['|x|', 'abs(x)'],
  ['\\left| x \\right|', 'abs(x)'],
  ['90^\\circ', '90 degree'],
  ['\\text{m/s}', '"m/s"'],
  ['\\begin{pmatrix}1&2\\\\3&4\\end{pmatrix}', 'mat(delim: "(", 1, 2; 3, 4)'],
];

async function sampleFormulas(): Promise<string[]> {
  const dir = join(__dirname, '..', '..', 'samples', 'first-steps');
  const book = compileBook(compileInputOf(await readBookFolder(dir, nodeBookFs(dir))));
  const out: string[] = [];
  const visit = (node: ContentNode) => {
    if ((node.type === 'math' || node.type === 'inlineMath') && typeof node.value === 'string') out.push(node.value);
    for (const child of childNodes(node)) visit(child);
    if (node.predict && typeof node.predict === 'object') visit(node.predict as ContentNode);
  };
  for (const chapter of book.chapters) for (const node of chapter.children) visit(node);
  return out;
}

describe('the converted mathematics in a real Typst compiler', () => {
  it('compiles the documented examples as documented', () => {
    for (const [tex, typst] of EXAMPLES) {
      expect(texToTypst(tex)).toBe(typst);
      expect(typstErrors(typst), tex).toEqual([]);
    }
  });

  it.each(HARD)('converts and compiles %s', (tex) => {
    const result = tryTexToTypst(tex);
    expect(result.ok ? '' : result.error.message).toBe('');
    if (result.ok) expect(typstErrors(result.typst), result.typst).toEqual([]);
    const inline = tryTexToTypst(tex, { inline: true });
    if (inline.ok) expect(typstErrors(inline.typst), inline.typst).toEqual([]);
  });

  it('converts and compiles every formula of the sample book', async () => {
    const formulas = await sampleFormulas();
    expect(formulas.length).toBeGreaterThan(5);
    for (const tex of formulas) {
      const result = tryTexToTypst(tex);
      expect(result.ok ? '' : `${tex}: ${result.error.message}`).toBe('');
      if (result.ok) expect(typstErrors(result.typst), `${tex} → ${result.typst}`).toEqual([]);
    }
  });

  it('tells a broken Typst text from a sound one, so the cases above prove something', () => {
    expect(typstErrors('frac(1, 2)')).toEqual([]);
    expect(typstErrors('frac(1')).not.toEqual([]);
    expect(typstErrors('nosuchsymbol')).not.toEqual([]);
  });
});
