// @vitest-environment happy-dom
import { cleanup, render } from '@testing-library/preact';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { compileBook } from '../source/book';
import { createDraftRenderer } from './draft-renderer';
import { LivePage } from './live-page';

afterEach(cleanup);

const SAMPLE = join(__dirname, '..', '..', 'samples', 'first-steps');
const manifestText = readFileSync(join(SAMPLE, 'book.yml'), 'utf8');
const graphText = readFileSync(join(SAMPLE, 'graph.yml'), 'utf8');
const book = compileBook({
  manifest: { path: 'book.yml', content: manifestText },
  graph: { path: 'graph.yml', content: graphText },
  chapters: [],
});

const TEXT = [
  '# Speed',
  '',
  'A first paragraph with $v = d / t$ in it.',
  '',
  '## Second by second',
  '',
  'A second paragraph.',
  '',
  '$$d = v t$$',
  '',
  'A last paragraph.[^n]',
  '',
  '[^n]: A note.',
  '',
].join('\n');

const input = (text: string) => ({
  file: 'chapters/02-x.md',
  text,
  manifest: manifestText,
  graph: graphText,
  before: ['chapters/01-a.md'],
});

describe('the live page', () => {
  it('redraws only the blocks a new draft changed, keeping every other element', async () => {
    const drafts = createDraftRenderer();
    const first = await drafts.render(input(TEXT));
    const page = (chapter: typeof first.content) => (
      <LivePage manifest={book.manifest!} graph={book.graph!} assets={{}} chapter={chapter} />
    );
    const view = render(page(first.content));
    const article = view.container.querySelector('article.fenn-chapter')!;
    const elements = () => [...article.children];
    const before = elements();
    expect(article.querySelector('h2')?.id).toBeTruthy();

    const second = await drafts.render(input(TEXT.replace('A second', 'A typed second')));
    view.rerender(page(second.content));
    const after = elements();
    expect(after).toHaveLength(before.length);
    const kept = after.map((element, i) => element === before[i]);
    // The heading, the first paragraph, the formula, the last paragraph and the notes stay; the
    // typed paragraph is drawn anew.
    const typed = after.findIndex((element) => element.textContent?.includes('A typed second'));
    expect(typed).toBeGreaterThan(0);
    expect(kept.filter((k) => !k)).toHaveLength(1);
    expect(kept[typed]).toBe(false);

    // A new heading text gives new anchors: every block that reads them draws again, with the new id.
    const third = await drafts.render(input(TEXT.replace('Second by second', 'Minute by minute')));
    view.rerender(page(third.content));
    expect(article.querySelector('h2')?.id).toContain('minute-by-minute');
    expect(article.textContent).toContain('A second paragraph.');
    expect(article.textContent).not.toContain('A typed second');
  });
});
