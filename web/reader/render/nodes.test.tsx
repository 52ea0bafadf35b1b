// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { render } from 'preact';
import { DEFAULT_WORDS, wordsFor } from '../../i18n/catalogues';
import { WordsContext } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { ContentNode } from '../package/content';
import { anchors } from '../package/model';
import { DEFAULT_RENDER_ENV, RenderContext, type RenderEnv } from './context';
import { NodeList } from './nodes';
import { mapResolver } from './resolvers';

const t = (value: string): ContentNode => ({ type: 'text', value });
const p = (...children: ContentNode[]): ContentNode => ({ type: 'paragraph', children });
const im = (value: string): ContentNode => ({ type: 'inlineMath', value });

function draw(nodes: ContentNode[], changes: Partial<RenderEnv> = {}, words: Words = DEFAULT_WORDS): HTMLElement {
  const host = document.createElement('div');
  const env: RenderEnv = { ...DEFAULT_RENDER_ENV, anchors: anchors(nodes), ...changes };
  render(
    <WordsContext.Provider value={words}>
      <RenderContext.Provider value={env}>
        <NodeList nodes={nodes} />
      </RenderContext.Provider>
    </WordsContext.Provider>,
    host,
  );
  return host;
}

interface Case {
  name: string;
  nodes: ContentNode[];
  selector: string;
  expect: { tag?: string; class?: string; attrs?: Record<string, string | null>; text?: string };
  env?: Partial<RenderEnv>;
}

const CASES: Case[] = [
  { name: 'paragraph', nodes: [p(t('Hi'))], selector: 'p', expect: { text: 'Hi' } },
  {
    name: 'heading with anchor, depth clamped',
    nodes: [{ type: 'heading', depth: 9, children: [t('Deep end')] }],
    selector: 'h6',
    expect: { class: 'fenn-h fenn-h6', attrs: { id: 'deep-end', tabindex: '-1' } },
  },
  ...(
    [
      ['emphasis', 'em'],
      ['strong', 'strong'],
      ['delete', 'del'],
      ['underline', 'u'],
      ['subscript', 'sub'],
      ['superscript', 'sup'],
    ] as const
  ).map(([type, tag]) => ({
    name: type,
    nodes: [p({ type, children: [t('x')] })],
    selector: tag,
    expect: { text: 'x' },
  })),
  {
    name: 'smallcaps',
    nodes: [{ type: 'smallcaps', children: [t('ad')] }],
    selector: 'span',
    expect: { class: 'fenn-smallcaps' },
  },
  {
    name: 'abbreviation',
    nodes: [{ type: 'abbreviation', title: 'metre', children: [t('m')] }],
    selector: 'abbr',
    expect: { attrs: { title: 'metre' } },
  },
  {
    name: 'inline code',
    nodes: [{ type: 'inlineCode', value: 'x+1' }],
    selector: 'code',
    expect: { class: 'fenn-code-inline', text: 'x+1' },
  },
  {
    name: 'code block',
    nodes: [{ type: 'code', lang: 'python', value: 'print(1)' }],
    selector: 'pre',
    expect: { class: 'fenn-code', attrs: { 'data-lang': 'python', tabindex: '0' } },
  },
  {
    name: 'code block language class',
    nodes: [{ type: 'code', lang: 'python', value: 'x' }],
    selector: 'pre > code',
    expect: { class: 'language-python' },
  },
  {
    name: 'inline math is quotable',
    nodes: [im('x^2')],
    selector: '.fenn-math',
    expect: { tag: 'SPAN', class: 'fenn-math fenn-math--short', attrs: { 'data-quotable': '' } },
  },
  {
    name: 'long inline math may wrap',
    nodes: [im('a + b + c + d + e + f + g')],
    selector: '.fenn-math',
    expect: { class: 'fenn-math' },
  },
  {
    name: 'display math with number and anchor',
    nodes: [{ type: 'math', value: 'v = d / t', enumerator: '2', label: 'eq-speed' }],
    selector: '.fenn-math',
    expect: { tag: 'DIV', class: 'fenn-math fenn-math--display', attrs: { id: 'eq-speed', tabindex: '-1' } },
  },
  {
    name: 'equation label',
    nodes: [{ type: 'math', value: 'v', enumerator: '2' }],
    selector: '.fenn-math-label',
    expect: { text: '(2)' },
  },
  { name: 'break', nodes: [p(t('a'), { type: 'break' }, t('b'))], selector: 'br', expect: {} },
  { name: 'rule', nodes: [{ type: 'thematicBreak' }], selector: 'hr', expect: { class: 'fenn-rule' } },
  {
    name: 'quote',
    nodes: [{ type: 'blockquote', children: [p(t('q'))] }],
    selector: 'blockquote',
    expect: { class: 'fenn-quote' },
  },
  {
    name: 'ordered list from 3, spread',
    nodes: [
      { type: 'list', ordered: true, start: 3, spread: true, children: [{ type: 'listItem', children: [t('a')] }] },
    ],
    selector: 'ol',
    expect: { class: 'fenn-list', attrs: { start: '3' } },
  },
  {
    name: 'tight bullet list',
    nodes: [{ type: 'list', ordered: false, children: [{ type: 'listItem', children: [t('a')] }] }],
    selector: 'ul',
    expect: { class: 'fenn-list fenn-list--tight' },
  },
  {
    name: 'ordered list from 1 has no start',
    nodes: [{ type: 'list', ordered: true, start: 1, children: [] }],
    selector: 'ol',
    expect: { attrs: { start: null } },
  },
  {
    name: 'external link opens elsewhere',
    nodes: [{ type: 'link', url: 'https://example.org/', children: [t('site')] }],
    selector: 'a',
    expect: {
      class: 'fenn-link fenn-link--external',
      attrs: { target: '_blank', rel: 'noopener noreferrer' },
      text: 'site (opens in a new tab)',
    },
  },
  {
    name: 'protocol-relative link is external',
    nodes: [{ type: 'link', url: '//x.org', children: [] }],
    selector: 'a',
    expect: { class: 'fenn-link fenn-link--external' },
  },
  {
    name: 'internal link as written',
    nodes: [{ type: 'link', url: '#speed', children: [t('see')] }],
    selector: 'a',
    expect: { class: 'fenn-link', attrs: { href: '#speed', target: null } },
  },
  {
    name: 'admonition with default title',
    nodes: [{ type: 'admonition', kind: 'important', children: [p(t('Key'))] }],
    selector: 'aside',
    expect: { class: 'fenn-admonition fenn-admonition--important', attrs: { role: 'note' } },
  },
  {
    name: 'default title text',
    nodes: [{ type: 'admonition', kind: 'important', children: [] }],
    selector: '.fenn-admonition-title',
    expect: { class: 'fenn-admonition-title fenn-admonition-title--default', text: 'Key idea' },
  },
  {
    name: 'unknown admonition kind reads Note',
    nodes: [{ type: 'admonition', kind: 'aside', children: [] }],
    selector: '.fenn-admonition-title',
    expect: { text: 'Note' },
  },
  {
    name: 'own admonition title',
    nodes: [{ type: 'admonition', children: [{ type: 'admonitionTitle', children: [t('Careful')] }, p(t('x'))] }],
    selector: '.fenn-admonition-title',
    expect: { class: 'fenn-admonition-title', text: 'Careful' },
  },
  {
    name: 'plain container',
    nodes: [{ type: 'container', kind: 'div', children: [p(t('x'))] }],
    selector: 'div > p',
    expect: {},
  },
  {
    name: 'numbered figure starts its caption with the number',
    nodes: [
      {
        type: 'container',
        kind: 'figure',
        enumerator: '3',
        label: 'fig-track',
        children: [
          { type: 'image', url: 'https://x/y.png', alt: 'Track' },
          { type: 'caption', children: [p(t('The track.'))] },
        ],
      },
    ],
    selector: 'figure',
    expect: {
      class: 'fenn-figure',
      attrs: { id: 'fig-track', tabindex: '-1' },
      text: '[Image: Track]Figure 3 The track.',
    },
  },
  {
    name: 'caption and legend',
    nodes: [{ type: 'legend', children: [t('L')] }],
    selector: 'div',
    expect: { class: 'fenn-legend' },
  },
  {
    name: 'definition list',
    nodes: [
      {
        type: 'definitionList',
        children: [
          { type: 'definitionTerm', children: [t('v')] },
          { type: 'definitionDescription', children: [t('speed')] },
        ],
      },
    ],
    selector: 'dl > dd',
    expect: { text: 'speed' },
  },
  {
    name: 'target gets an id',
    nodes: [{ type: 'mystTarget', label: 'here' }],
    selector: 'span',
    expect: { attrs: { id: 'here', tabindex: '-1' } },
  },
  {
    name: 'unnumbered footnote shows its label',
    nodes: [p({ type: 'footnoteReference', identifier: 'a', label: 'a' })],
    selector: 'sup',
    expect: { class: 'fenn-footnote-ref', text: 'a' },
  },
  {
    name: 'numbered footnote links to its note',
    nodes: [p({ type: 'footnoteReference', identifier: 'a', label: 'a' })],
    selector: 'sup a',
    env: { footnotes: new Map([['a', 1]]) },
    expect: { attrs: { href: '#fn-a', id: 'fnref-a', 'aria-label': 'Note 1' }, text: '1' },
  },
  {
    name: 'cross reference to an exercise by its number',
    nodes: [p({ type: 'crossReference', target: { kind: 'exercise', label: 'ex-a', number: 3, file: 'ch2.md' } })],
    selector: 'a',
    env: { link: (file, anchor) => `#/${file ?? ''}/${anchor}` },
    expect: { class: 'fenn-link fenn-ref', attrs: { href: '#/ch2.md/exercise-ex-a' }, text: 'Exercise 3' },
  },
  {
    name: 'cross reference to a section by title',
    nodes: [p({ type: 'crossReference', target: { kind: 'section', label: 'speed', title: 'Speed' } })],
    selector: 'a',
    expect: { attrs: { href: '#speed' }, text: 'Speed' },
  },
  {
    name: 'cross reference to an equation opens a panel',
    nodes: [
      p({ type: 'crossReference', target: { kind: 'equation', label: 'eq-v', enumerator: '2', tex: 'v = d/t' } }),
    ],
    selector: 'button',
    expect: {
      class: 'fenn-link fenn-ref fenn-formula-ref-button',
      attrs: { 'aria-label': 'Show formula 2', 'aria-expanded': 'false' },
      text: '2',
    },
  },
  {
    name: 'cross reference without target',
    nodes: [p({ type: 'crossReference', children: [t('plain')] })],
    selector: 'p',
    expect: { text: 'plain' },
  },
  {
    name: 'html is never shown',
    nodes: [p(t('a')), { type: 'html', value: '<b>x</b>' }],
    selector: 'b',
    expect: { tag: 'none' },
  },
  ...['fenn:answer', 'fenn:hint', 'fenn:solution', 'fenn:starter', 'fenn:wrong', 'fenn:predict'].map((type) => ({
    name: `${type} is left to its owner`,
    nodes: [{ type, children: [p(t('secret'))] }],
    selector: 'p',
    expect: { tag: 'none' },
  })),
  {
    name: 'other fenn node shows its children',
    nodes: [{ type: 'fenn:aside', children: [p(t('x'))] }],
    selector: 'p',
    expect: { text: 'x' },
  },
  {
    name: 'unknown kind shows its children',
    nodes: [{ type: 'mystery', children: [p(t('y'))] }],
    selector: 'p',
    expect: { text: 'y' },
  },
  {
    name: 'registered component draws its node',
    nodes: [{ type: 'fenn:exercise', id: 'a' }],
    selector: '[data-drawn]',
    env: { renderers: { 'fenn:exercise': ({ node }) => <section data-drawn={String(node.id)} /> } },
    expect: { attrs: { 'data-drawn': 'a' } },
  },
];

describe('content tree to elements', () => {
  for (const c of CASES) {
    it(c.name, () => {
      const host = draw(c.nodes, c.env);
      const el = host.querySelector(c.selector);
      if (c.expect.tag === 'none') {
        expect(el).toBeNull();
        return;
      }
      expect(el, host.innerHTML).not.toBeNull();
      if (c.expect.tag) expect(el!.tagName).toBe(c.expect.tag);
      if (c.expect.class !== undefined) expect(el!.getAttribute('class')).toBe(c.expect.class);
      for (const [name, value] of Object.entries(c.expect.attrs ?? {}))
        expect(el!.getAttribute(name), name).toBe(value);
      if (c.expect.text !== undefined) expect(el!.textContent).toBe(c.expect.text);
    });
  }
});

describe('tables', () => {
  const cell = (text: string, extra: Record<string, unknown> = {}): ContentNode => ({
    type: 'tableCell',
    children: [t(text)],
    ...extra,
  });
  const row = (...cells: ContentNode[]): ContentNode => ({ type: 'tableRow', children: cells });

  it('takes the first row as header when no cell says otherwise, aligned by column', () => {
    const host = draw([
      { type: 'table', align: [null, 'right'], children: [row(cell('t'), cell('d')), row(cell('1'), cell('5'))] },
    ]);
    expect(host.querySelector('.fenn-table-wrap > table.fenn-table')).not.toBeNull();
    expect([...host.querySelectorAll('thead th')].map((th) => [th.textContent, th.getAttribute('scope')])).toEqual([
      ['t', 'col'],
      ['d', 'col'],
    ]);
    expect([...host.querySelectorAll('tbody td')].map((td) => td.textContent)).toEqual(['1', '5']);
    expect((host.querySelectorAll('tbody td')[1] as HTMLElement).style.textAlign).toBe('right');
  });

  it('takes as header exactly the rows whose cells all say header', () => {
    const host = draw([
      {
        type: 'table',
        children: [
          row(cell('a', { header: true }), cell('b', { header: true })),
          row(cell('c', { header: false }), cell('d')),
        ],
      },
    ]);
    expect(host.querySelectorAll('thead tr')).toHaveLength(1);
    expect(host.querySelectorAll('tbody tr')).toHaveLength(1);
  });
});

describe('formulas beside text', () => {
  it('keeps "=" on the line of the formula before it and a full stop with the formula', () => {
    const host = draw([p(im('x'), t(' = 5 and '), im('y'), t('. Done'))]);
    const para = host.querySelector('p')!;
    expect(para.textContent).toContain('\u00a0= 5 and ');
    const nowrap = para.querySelector('.fenn-nowrap')!;
    expect(nowrap.querySelector('.fenn-math')).not.toBeNull();
    expect(nowrap.textContent!.endsWith('.')).toBe(true);
    expect(para.textContent!.endsWith('. Done')).toBe(true);
  });

  it('binds the space between a relation and the formula after it', () => {
    const host = draw([p(t('so that v ='), t(' '), t('we get ='), t(' '), t('speed is = '), im('3'))]);
    expect(host.querySelector('p')!.textContent).toContain('speed is =\u00a0');
  });
});

describe('computed values', () => {
  const x = (expr: string): ContentNode => ({ type: 'fenn:x', expr });

  it('shows the value as a formula', () => {
    const host = draw([p(x('a'))], { resolver: mapResolver({ a: '2.5' }) });
    expect(host.querySelector('.fenn-math')).not.toBeNull();
    expect(host.querySelector('.fenn-x')).toBeNull();
  });

  it('shows a failed expression as code with the reason', () => {
    const host = draw([p(x('1/0'))], { resolver: () => ({ tex: '', ok: false, error: 'Division by zero.' }) });
    const code = host.querySelector('code.fenn-x.fenn-x--error')!;
    expect(code.textContent).toBe('1/0');
    expect(code.getAttribute('title')).toBe('Could not evaluate: Division by zero.');
  });

  it('shows the expression as code without a resolver', () => {
    const host = draw([p(x('a'))]);
    const code = host.querySelector('code')!;
    expect(code.getAttribute('class')).toBe('fenn-x');
    expect(code.hasAttribute('title')).toBe(false);
  });

  it('sets a long list as separate formulas that can wrap, with ";" after items under a decimal comma', () => {
    const resolver = mapResolver({ xs: '\\left[1.5, 2, 3, 4\\right]' });
    const point = draw([p(x('xs'))], { resolver });
    expect(point.querySelectorAll('.fenn-math')).toHaveLength(4);
    const comma = draw([p(x('xs'))], { resolver }, wordsFor('uk', 'adult'));
    const annotations = [...comma.querySelectorAll('annotation')].map((a) => a.textContent);
    expect(annotations[0]).toBe('[1{,}5;');
    expect(annotations[3]).toBe('4]');
  });

  it('writes a single value with the decimal comma of the words', () => {
    const host = draw([p(x('a'))], { resolver: mapResolver({ a: '2.5' }) }, wordsFor('uk', 'adult'));
    expect(host.querySelector('annotation')!.textContent).toBe('2{,}5');
  });

  it('fills values into a formula and marks the ones that failed', () => {
    const node: ContentNode = {
      type: 'fenn:xmath',
      display: true,
      label: 'eq-a',
      enumerator: '4',
      tex: ['v = ', ' + ', ''],
      children: [x('a'), x('b')],
    };
    const host = draw([node], {
      resolver: (e) => (e === 'a' ? { tex: '3', ok: true } : { tex: '', ok: false, error: 'no b' }),
    });
    const wrap = host.querySelector('div.fenn-x--error')!;
    expect(wrap.getAttribute('title')).toBe('Could not evaluate: b');
    expect(wrap.querySelector('annotation')!.textContent).toBe('v = {3} + \\texttt{b}');
    expect(wrap.querySelector('.fenn-math--display')!.id).toBe('eq-a');
  });
});

describe('images', () => {
  const assets = new Map([['assets/track.png', 'blob:track']]);
  const book = { ...DEFAULT_RENDER_ENV.book, assetUrl: (path: string) => assets.get(path) };
  const img = (url: string, alt = 'Track'): ContentNode => ({ type: 'image', url, alt });

  it('resolves one folder up from the chapters to the assets', () => {
    const el = draw([p(img('../assets/track.png'))], { book }).querySelector('img')!;
    expect(el.getAttribute('src')).toBe('blob:track');
    expect(el.getAttribute('class')).toBe('fenn-image');
    expect(el.getAttribute('loading')).toBe('lazy');
  });

  it('resolves from the package root, ignoring query and fragment', () => {
    expect(
      draw([p(img('/assets/track.png?v=2#x'))], { book })
        .querySelector('img')!
        .getAttribute('src'),
    ).toBe('blob:track');
  });

  it('never loads an external image', () => {
    const el = draw([p(img('https://example.org/track.png'))], { book }).querySelector('.fenn-image-missing')!;
    expect(el.textContent).toBe('[Image: Track]');
    expect(el.getAttribute('role')).toBe('img');
  });

  it('shows "[Image]" when two folders up leaves the package', () => {
    const el = draw([p(img('../../track.png', ''))], { book }).querySelector('.fenn-image-missing')!;
    expect(el.textContent).toBe('[Image]');
    expect(el.getAttribute('aria-label')).toBe('Image');
  });

  it('wraps a numbered image in a numbered figure', () => {
    const host = draw([{ type: 'image', url: 'x.png', alt: 'X', enumerator: '2', label: 'fig-x' }], { book });
    expect(host.querySelector('figure#fig-x .fenn-figure-number')!.textContent).toBe('Figure 2');
  });
});
