// @vitest-environment happy-dom
// The pairing of content blocks with a chapter article's elements.
import { describe, expect, it } from 'vitest';
import { blockElements, contentElements } from './block-map';

// An article from a compact description: `#id` an element with that id, `-` one without,
// `~` an empty span (a target label), `notes` the footnotes block.
function article(items: readonly string[]): HTMLElement {
  const root = document.createElement('article');
  root.className = 'fenn-chapter';
  items.forEach((item, at) => {
    if (item === 'notes') {
      const notes = root.appendChild(document.createElement('section'));
      notes.className = 'fenn-footnotes';
      notes.innerHTML = '<h2 id="fenn-footnotes-title">Notes</h2><ol><li id="fn-a">A note.</li></ol>';
      return;
    }
    const span = item.startsWith('~');
    const element = root.appendChild(document.createElement(span ? 'span' : 'p'));
    if (!span) element.textContent = `element ${at}`;
    const id = item.replace(/^[~#]/, '');
    if (id && id !== '-') element.id = id;
  });
  return root;
}

// Blocks from ids (`''` for none), with indexes that are not their positions.
const blocks = (ids: readonly string[]) => ids.map((id, i) => ({ index: 10 + i, ...(id ? { domId: id } : {}) }));

describe('blocks to elements', () => {
  it.each([
    ['ids in order, one to one', ['#a', '-', '#b', '-'], ['a', '', 'b', ''], [0, 1, 2, 3]],
    ['ids missing on some blocks fill the runs in order', ['-', '-', '#h', '-'], ['', '', 'h', ''], [0, 1, 2, 3]],
    ['a wrapper holding two blocks leaves the later one empty', ['#a', '-', '#b'], ['a', '', '', 'b'], [0, 1, null, 2]],
    ['an id out of order is matched in increasing order only', ['#b', '#a'], ['a', 'b'], [null, 0]],
    ['an element with an unknown id is a filler', ['#x', '#a'], ['', 'a'], [0, 1]],
    ['extra elements with no block are left over', ['#a', '-', '-', '-'], ['a', ''], [0, 1]],
    ['blocks past the last element stay empty', ['#a', '-'], ['a', '', '', ''], [0, 1, null, null]],
    ['an empty article pairs nothing', [], ['a', '', 'b'], [null, null, null]],
    ['no blocks, no pairs', ['#a', '-'], [], []],
    ['the notes and a target label are no blocks', ['#h', '~label', '-', '-', 'notes'], ['h', '', ''], [0, 2, 3]],
  ])('%s', (_name, items, ids, expected) => {
    const root = article(items);
    const children = [...root.children];
    const map = blockElements(blocks(ids), root);
    const got = blocks(ids).map((b) => {
      const element = map.get(b.index);
      return element === undefined ? null : children.indexOf(element);
    });
    expect(got).toEqual(expected);
  });

  it('keeps a span with content and drops only empty ones', () => {
    const root = article(['~', '-']);
    const full = root.appendChild(document.createElement('span'));
    full.textContent = 'words';
    expect(contentElements(root)).toEqual([root.children[1], full]);
  });
});
