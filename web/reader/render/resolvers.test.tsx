// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { render } from 'preact';
import { DEFAULT_WORDS } from '../../i18n/catalogues';
import { WordsContext } from '../../i18n/context';
import { DEFAULT_RENDER_ENV, RenderContext } from './context';
import { NodeList } from './nodes';
import { formulaTex, mapResolver, pendingResolver, valueResolver } from './resolvers';
import { bookTexWriter } from './tex-writer';

describe('value resolvers', () => {
  const resolve = valueResolver(undefined, bookTexWriter);

  it('evaluates in an empty variant to the TeX of the value', () => {
    expect(resolve('6 * 7')).toEqual({ tex: '42', ok: true });
    expect(resolve('ln(e)')).toEqual({ tex: '1', ok: true });
    expect(valueResolver(10, bookTexWriter)('log(1000)')).toEqual({ tex: '3', ok: true });
  });

  it('reports an expression that cannot be evaluated', () => {
    const got = resolve('nope + 1');
    expect(got.ok).toBe(false);
    expect(got.error).toBeTruthy();
  });

  it('looks values up in a snapshot and shows an ellipsis before one is known', () => {
    expect(mapResolver({ v: '3' })('v')).toEqual({ tex: '3', ok: true });
    expect(mapResolver({ v: '3' })('w').ok).toBe(false);
    expect(pendingResolver('anything')).toEqual({ tex: '\\ldots', ok: true });
  });

  it('parenthesises a negative value after a product and escapes a missing one', () => {
    const node = {
      type: 'fenn:xmath',
      tex: ['2 \\cdot ', ' = ', ''],
      children: [
        { type: 'fenn:x', expr: '-3' },
        { type: 'fenn:x', expr: 'a_b' },
      ],
    };
    const made = formulaTex(
      node,
      (e) => (e === '-3' ? { tex: '-3', ok: true } : { tex: '', ok: false, error: 'x' }),
      bookTexWriter,
    );
    expect(made.tex).toBe('2 \\cdot {\\left(-3\\right)} = \\texttt{a\\_b}');
    expect(made.failed).toEqual([{ expr: 'a_b', error: 'x' }]);
    expect(formulaTex(node, undefined, bookTexWriter).missing).toEqual(['-3', 'a_b']);
  });

  it('sets a long list from the real evaluator as formulas that typeset one by one', () => {
    const host = document.createElement('div');
    render(
      <WordsContext.Provider value={DEFAULT_WORDS}>
        <RenderContext.Provider value={{ ...DEFAULT_RENDER_ENV, resolver: resolve }}>
          <NodeList nodes={[{ type: 'paragraph', children: [{ type: 'fenn:x', expr: 'list(1, 2, 3, 4, 5)' }] }]} />
        </RenderContext.Provider>
      </WordsContext.Provider>,
      host,
    );
    const maths = [...host.querySelectorAll('.fenn-math')];
    expect(maths).toHaveLength(5);
    expect(maths.some((m) => m.hasAttribute('data-tex-error'))).toBe(false);
  });
});
