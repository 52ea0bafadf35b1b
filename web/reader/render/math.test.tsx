// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { render } from 'preact';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { MathCache, typeset } from './math';
import { MathElement } from './math-element';
import { walk, type ContentNode } from '../package/content';

describe('typesetting', () => {
  it('marks an unknown command in place and keeps the message', () => {
    const made = typeset('\\frobnicate{x}', false);
    expect(made.ok).toBe(false);
    expect(made.error).toMatch(/frobnicate/);
    expect(made.html).toContain('frobnicate');
  });

  it('makes no link from a formula and stops runaway macros', () => {
    expect(typeset('\\href{https://x.org}{x}', false).html).not.toMatch(/<a[\s>]/);
    const runaway = typeset('\\def\\a{\\a\\a}\\a', false);
    expect(runaway.ok).toBe(false);
    expect(runaway.error).toMatch(/expansion/i);
  });

  it('refuses hostile formulas in bounded time, each as a formula that cannot be shown', () => {
    const body = 'x+'.repeat(500);
    const tens = (name: string, inner: string) => `\\def\\${name}{${inner.repeat(10)}}`;
    // 999 expansions, within the expansion limit, making 900 copies of a 1000-character body.
    const bomb = `\\def\\a{${body}}${tens('b', '\\a')}${tens('c', '\\b')}${'\\c'.repeat(9)}`;
    const flat = 'x+'.repeat(150000);
    const cases = [
      { what: 'a macro bomb', tex: bomb, error: /expansion/i },
      { what: 'a 300,000-character formula', tex: flat, error: /300000 characters, more than the 20000/ },
      {
        what: 'fractions nested 1,800 deep in 18,001 characters',
        tex: `${'\\frac{1}{'.repeat(1800)}x${'}'.repeat(1800)}`,
        error: /nests its groups more than the 100 deep/,
      },
    ];
    const started = performance.now();
    const plain = typeset(`${'x+'.repeat(600)}y`, true);
    const anchor = performance.now() - started;
    expect(plain.ok).toBe(true);
    for (const c of cases) {
      const t0 = performance.now();
      const made = typeset(c.tex, true);
      const took = performance.now() - t0;
      expect(made.ok, c.what).toBe(false);
      expect(made.error, c.what).toMatch(c.error);
      // For runaway work, not speed: the plain formula of about the bomb's size is the anchor.
      expect(took, c.what).toBeLessThan(Math.max(10000, anchor * 50));
    }
    // Nesting as books use it, and braces written as characters, still typeset.
    expect(typeset(`${'\\sqrt{'.repeat(20)}x${'}'.repeat(20)}`, true).ok).toBe(true);
    expect(typeset(`${'\\{'.repeat(150)}x${'\\}'.repeat(150)}`, true).ok).toBe(true);
    // Macros as books use them still typeset.
    expect(typeset('\\def\\R{\\mathbb{R}}\\newcommand{\\V}[1]{\\vec{#1}}x\\in\\R, \\V{a}+\\V{b}', false).ok).toBe(true);
  });

  it('gives MathML beside the HTML', () => {
    expect(typeset('x^2', true).html).toContain('<math');
  });
});

describe('the formula cache', () => {
  it('answers a formula again from the cache, by mode', () => {
    const cache = new MathCache(10);
    const first = cache.render('\\nope', false);
    expect(cache.render('\\nope', false)).toBe(first);
    expect(cache.has('\\nope', true)).toBe(false);
  });

  it('drops the formula stored first when full', () => {
    const cache = new MathCache(2);
    cache.render('a', false);
    cache.render('b', false);
    cache.render('a', false);
    cache.render('c', false);
    expect(cache.size).toBe(2);
    expect(cache.has('a', false)).toBe(false);
    expect(cache.has('c', false)).toBe(true);
  });
});

describe('the formula element', () => {
  const draw = (el: preact.JSX.Element) => {
    const host = document.createElement('div');
    render(el, host);
    return host.firstElementChild as HTMLElement;
  };

  it('shows a bad formula in its error form with the message, never throwing', () => {
    const el = draw(<MathElement tex="\frac{1}" display={false} />);
    expect(el.getAttribute('class')).toBe('fenn-math fenn-math--short fenn-math--error');
    expect(el.getAttribute('data-tex-error')).toMatch(/parse error/);
  });

  it('holds the typeset formula in a body element', () => {
    const el = draw(<MathElement tex="x" display={false} />);
    expect(el.querySelector('.fenn-math-body .katex')).not.toBeNull();
    expect(el.hasAttribute('data-tex-error')).toBe(false);
  });
});

describe('every formula of the sample book', () => {
  const folder = join(__dirname, '../package/fixtures/first-steps/content');
  const formulas: { tex: string; display: boolean; where: string }[] = [];
  for (const file of readdirSync(folder)) {
    const chapter = JSON.parse(readFileSync(join(folder, file), 'utf8')) as { children: ContentNode[] };
    walk(chapter.children, (node) => {
      if ((node.type === 'inlineMath' || node.type === 'math') && typeof node.value === 'string') {
        formulas.push({ tex: node.value, display: node.type === 'math', where: file });
      }
      if (node.type === 'fenn:xmath' && Array.isArray(node.tex)) {
        formulas.push({ tex: (node.tex as string[]).join('{1}'), display: node.display === true, where: file });
      }
    });
  }

  it('has formulas to check', () => {
    expect(formulas.length).toBeGreaterThan(0);
  });

  for (const f of formulas) {
    it(`typesets ${f.tex} (${f.where})`, () => {
      const made = typeset(f.tex, f.display);
      expect(made.error).toBeUndefined();
      expect(made.ok).toBe(true);
    });
  }
});
