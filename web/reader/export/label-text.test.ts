// @vitest-environment happy-dom
// Typeset labels read back as text for a saved picture, from the MathML the page's renderer makes.
import katex from 'katex';
import { describe, expect, it } from 'vitest';
import { labelText, mathmlText } from './label-text';

const typeset = (tex: string) => {
  const span = document.createElement('span');
  span.className = 'fenn-fig-label';
  span.innerHTML = katex.renderToString(tex, { output: 'htmlAndMathml', throwOnError: true });
  return span;
};

describe('a label typeset as mathematics, as text', () => {
  it.each([
    ['x^2', 'x²'],
    ['x^{-1}', 'x⁻¹'],
    ['x^{n+1}', 'xⁿ⁺¹'],
    ['e^{ab}', 'e^(ab)'],
    ['e^a', 'e^a'],
    ['v_0', 'v₀'],
    ['a_{ij}', 'aᵢⱼ'],
    ['v_{max}', 'v_(max)'],
    ['x_1^2', 'x₁²'],
    ['\\frac{d}{t}', 'd/t'],
    ['\\frac{a+1}{2.5}', '(a + 1)/2.5'],
    ['\\sqrt{x}', '√x'],
    ['\\sqrt{x+1}', '√(x + 1)'],
    ['\\sqrt[3]{8}', '³√8'],
    ['\\vec{F}', 'F\u20D7'],
    ['\\hat{x}', 'x\u0302'],
    ['\\bar{x}', 'x\u0304'],
    ['y = 2x - 1', 'y = 2x − 1'],
    ['a \\le b, c \\ne d', 'a ≤ b, c ≠ d'],
    ['p \\approx 3 \\pm 0.1', 'p ≈ 3 ± 0.1'],
    ['t \\to \\infty', 't → ∞'],
    ['x \\in A', 'x ∈ A'],
    ['\\text{speed}\\ (m/s)', 'speed (m/s)'],
    ['a \\times b \\cdot c', 'a × b · c'],
  ])('%s reads %s', (tex, text) => {
    expect(labelText(typeset(tex))).toBe(text);
  });

  it('drops the TeX annotation and the visual copy the renderer draws beside the MathML', () => {
    const label = typeset('x^2');
    expect(label.textContent).toContain('x');
    expect(label.querySelector('annotation')).not.toBeNull();
    expect(labelText(label)).toBe('x²');
  });

  it('reads a plain label as its text with no-break spaces and runs of blanks made one blank', () => {
    const span = document.createElement('span');
    span.textContent = '  12\u00A0m   high ';
    expect(labelText(span)).toBe('12 m high');
    const math = new DOMParser().parseFromString(
      '<math xmlns="http://www.w3.org/1998/Math/MathML"><mrow><mi>x</mi><mspace/><mtext>m\u00A0s</mtext></mrow></math>',
      'application/xml',
    ).documentElement;
    expect(mathmlText(math)).toBe('x m s');
  });
});
