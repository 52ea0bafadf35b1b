// @vitest-environment happy-dom
import { beforeEach, describe, expect, it } from 'vitest';
import { anchorResolver, chapterBlocks, selectionAnchor } from './anchors';
import { normalizeQuoteText } from './quote-text';
import { quoteTools } from './quotes';

const tools = quoteTools('.fenn-rv-ui');

// A rendered formula as KaTeX lays it out: the MathML with its TeX, then the visible glyphs.
const katex = (tex: string, glyphs: string) =>
  `<span class="katex"><span class="katex-mathml"><math><semantics><mrow></mrow><annotation encoding="application/x-tex">${tex}</annotation></semantics></math></span>` +
  `<span class="katex-html" aria-hidden="true"><span>${glyphs}</span></span></span>`;

const CHAPTER = `
<main id="main"><article class="fenn-chapter">
  <h2 id="Intro">Intro</h2>
  <section class="fenn-block" data-block="p" id="p-one"><span class="fenn-block-label">Paragraph 1</span>
    <p>The <em>quick</em>&nbsp;brown
       fox<sup class="fenn-footnote-ref">1</sup> jumps <button>Copy</button>over the lazy dog. The quick brown fox again.</p>
  </section>
  <h3 id="energy">Energy</h3>
  <section class="fenn-block" data-block="eq" id="eq-mass"><span class="fenn-block-label">Equation <b>2</b></span>
    <p>Mass and energy: <span class="fenn-math" data-quotable="">${katex('E = mc^2', 'E=mc2')}</span> holds always.</p>
    <p>Loose <span class="fenn-math">${katex('x', 'x')}</span> formula <span class="fenn-visually-hidden">hidden words</span>here.</p>
  </section>
  <section class="fenn-block" data-block="note" id="wrong"><p>Not a block: its id lacks the kind.</p></section>
  <h2 id="later">Later</h2>
  <section class="fenn-block" data-block="p" id="p-two"><p>Twice twice. <span class="fenn-rv-ui">Comment</span>End of the chapter.</p></section>
</article></main>`;

let root: Element;
beforeEach(() => {
  document.body.innerHTML = CHAPTER;
  root = document.querySelector('#main article.fenn-chapter')!;
});

const textOf = (range: Range | null | undefined) => (range ? tools.rangeText(range) : null);
const select = (range: Range) => {
  const selection = document.getSelection()!;
  selection.removeAllRanges();
  selection.addRange(range);
};
// A range over the first occurrence of words in a text node of `el`.
function rangeOver(el: Element, from: string, to: string = from): Range {
  const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  let started = false;
  for (let n = walker.nextNode() as Text | null; n; n = walker.nextNode() as Text | null) {
    if (!started && n.data.includes(from)) {
      range.setStart(n, n.data.indexOf(from));
      started = true;
    }
    if (started && n.data.includes(to)) {
      range.setEnd(n, n.data.indexOf(to) + to.length);
      return range;
    }
  }
  throw new Error(`no ${from}…${to}`);
}

describe('normalizeQuoteText', () => {
  it.each([
    ['  a \u00a0 b\n\tc  ', 'a b c'],
    ['\ufeffx\u2028y\u3000', 'x y'],
    ['e\u0301', '\u00e9'],
    ['', ''],
  ])('%j → %j', (text, expected) => expect(normalizeQuoteText(text)).toBe(expected));
});

describe('finding quotes', () => {
  it.each([
    ['split over nodes, a line break and a non-breaking space', 'quick brown fox jumps', 'quick brown fox jumps'],
    [
      'across a button and a footnote mark, which never enter the quote',
      'fox jumps over the lazy',
      'fox jumps over the lazy',
    ],
    ['quotable mathematics by its TeX', 'energy: $E = mc^2$ holds', 'energy: $E = mc^2$ holds'],
    // Found through the words around it: the range still spans today's formula.
    ['words around a formula whose TeX has changed', 'energy: $E = m c^{2}$ holds', 'energy: $E = mc^2$ holds'],
    ['past the caller’s own controls', 'Twice. End of', null],
    ['a quote written with odd spacing', '  The   quick\nbrown ', 'The quick brown'],
    ['mathematics outside data-quotable contributes nothing', 'Loose formula here.', 'Loose formula here.'],
  ])('%s', (_name, quote, expected) => {
    expect(textOf(tools.findQuote(root, quote))).toBe(expected);
  });

  it('finds the first occurrence after a node', () => {
    const first = tools.findQuote(root, 'The quick brown fox')!;
    const second = tools.findQuote(root, 'The quick brown fox', document.getElementById('energy')!);
    expect(second).toBeNull();
    const again = tools.findQuote(root, 'quick brown fox again')!;
    expect(first.compareBoundaryPoints(Range.START_TO_START, again)).toBeLessThan(0);
  });

  it('maps a formula to its whole rendering', () => {
    const range = tools.findQuote(root, '$E = mc^2$')!;
    const rendering = root.querySelector('.fenn-math[data-quotable] .katex-html')!;
    expect(rendering.contains(range.startContainer) && rendering.contains(range.endContainer)).toBe(true);
    expect(range.toString()).toBe('E=mc2');
  });

  it('an empty quote finds nothing', () => {
    expect(tools.findQuote(root, ' \u00a0 ')).toBeNull();
  });
});

describe('rangeText', () => {
  it('quotes mathematics as TeX and leaves out labels, buttons, hidden text and the caller’s UI', () => {
    const block = document.getElementById('eq-mass')!;
    const all = document.createRange();
    all.selectNodeContents(block);
    expect(tools.rangeText(all)).toBe('Mass and energy: $E = mc^2$ holds always. Loose formula here.');
    const inside = document.createRange();
    inside.selectNodeContents(block.querySelector('.katex-html span')!);
    expect(tools.rangeText(inside)).toBe('$E = mc^2$');
  });
});

describe('chapterBlocks', () => {
  it('lists blocks with their ids, kinds and labels, leaving out ids without the kind prefix', () => {
    expect(chapterBlocks(root).map(({ id, kind, label }) => [id, kind, label])).toEqual([
      ['one', 'p', 'Paragraph 1'],
      ['mass', 'eq', 'Equation 2'],
      ['two', 'p', 'p'],
    ]);
  });
});

describe('selectionAnchor', () => {
  it('anchors a selection inside one block by that block, with context cut at words', () => {
    select(rangeOver(root, 'jumps', 'lazy'));
    const got = selectionAnchor(tools, root, ['intro']);
    expect(got?.anchor).toEqual({
      block: 'one',
      quote: 'jumps over the lazy',
      before: 'quick brown fox',
      after: 'dog. The quick brown fox',
    });
  });

  it('anchors a selection across blocks by the enclosing known section, in the label’s own case', () => {
    select(rangeOver(root, 'holds always', 'Twice'));
    expect(selectionAnchor(tools, root, ['INTRO', 'energy'])?.anchor).toMatchObject({ section: 'energy' });
    expect(selectionAnchor(tools, root, ['Intro'])?.anchor).toMatchObject({ section: 'Intro' });
    expect(selectionAnchor(tools, root, [])?.anchor).not.toHaveProperty('section');
  });

  it('leaves out empty context at the start of a paragraph and cuts the quote at 500 characters', () => {
    const p = root.querySelector('#p-two p')!;
    p.textContent = 'word '.repeat(160);
    select(rangeOver(p, 'word', 'word '.repeat(160).trimEnd()));
    const got = selectionAnchor(tools, root, [])!;
    expect(got.anchor.quote).toHaveLength(500);
    expect(got.anchor).not.toHaveProperty('before');
  });

  it('gives nothing for a collapsed selection or one outside the chapter', () => {
    const range = rangeOver(root, 'jumps');
    range.collapse(true);
    select(range);
    expect(selectionAnchor(tools, root, [])).toBeNull();
    document.body.insertAdjacentHTML('beforeend', '<p id="outside">elsewhere</p>');
    select(rangeOver(document.getElementById('outside')!, 'elsewhere'));
    expect(selectionAnchor(tools, root, [])).toBeNull();
  });
});

describe('anchorResolver', () => {
  it.each([
    ['a block and its words', { block: 'one', quote: 'lazy dog' }, 'p-one', 'lazy dog'],
    [
      'a block whose first occurrence ends beyond it resolves to the block alone',
      { block: 'mass', quote: 'Twice' },
      'eq-mass',
      null,
    ],
    [
      'a section in other letter case, its quote after the section’s end',
      { section: 'INTRO', quote: 'Twice twice' },
      'Intro',
      'Twice twice',
    ],
    ['words alone', { quote: 'End of the chapter' }, undefined, 'End of the chapter'],
  ])('%s', (_name, anchor, elementId, words) => {
    const got = anchorResolver(tools, root)(anchor);
    expect(got?.element?.id).toBe(elementId);
    expect(textOf(got?.range)).toBe(words);
  });

  it('resolves nothing for an unknown block or section, or no anchor', () => {
    const resolve = anchorResolver(tools, root);
    expect(resolve({ block: 'none' })).toBeNull();
    expect(resolve({ section: 'none', quote: 'lazy' })).toBeNull();
    expect(resolve(undefined)).toBeNull();
    expect(resolve({ block: 'wrong' })).toBeNull();
  });
});

describe('touchesWords', () => {
  const changes = async (change: () => void) => {
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((batch) => records.push(...batch));
    observer.observe(root, { subtree: true, childList: true, characterData: true, attributes: true });
    change();
    await new Promise((resolve) => setTimeout(resolve, 0));
    records.push(...observer.takeRecords());
    observer.disconnect();
    expect(records.length).toBeGreaterThan(0);
    return tools.touchesWords(records);
  };
  it.each([
    [
      'a changed word',
      () => {
        root.querySelector('#p-one em')!.textContent = 'slow';
      },
      true,
    ],
    ['an added paragraph', () => root.querySelector('#p-two')!.append(document.createElement('p')), true],
    [
      'the caller’s own control',
      () => {
        root.querySelector('.fenn-rv-ui')!.textContent = 'Reply';
      },
      false,
    ],
    ['an added button', () => root.querySelector('#p-one p')!.append(document.createElement('button')), false],
    [
      'non-quotable mathematics',
      () => {
        root.querySelector('.fenn-math:not([data-quotable]) .katex-html span')!.textContent = 'y';
      },
      false,
    ],
    ['an empty text node', () => root.querySelector('#p-one p')!.append(document.createTextNode('')), false],
  ])('%s: %s', async (_name, change, expected) => {
    expect(await changes(change)).toBe(expected);
  });
});
