// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { renderLinesFigure } from './lines-render';
import { saveFigure } from './save-figure';

const words = wordsFor('en', 'adult');
afterEach(() => document.body.replaceChildren());

function drawnLine(): SVGSVGElement {
  const host = document.createElement('div');
  host.innerHTML = renderLinesFigure(
    { kind: 'line', axes: [{ lo: 0, hi: 2 }], items: [{ kind: 'point', at: 1, axis: 0, label: 'half <b>way</b>' }] },
    { words, label: 'A line' },
  ).svg;
  document.body.append(host);
  return host.querySelector('svg')!;
}

describe('saving a figure', () => {
  it('hands a standalone SVG named from the title to the save dialog, with the element it came from', async () => {
    const save = vi.fn(async () => 'saved' as const);
    const anchor = document.createElement('button');
    const got = await saveFigure({ svg: drawnLine(), format: 'svg', title: "Ohm's law: V = I·R", anchor }, save, words);
    expect(got).toBe('saved');
    const [name, type, bytes, from] = save.mock.calls[0] as unknown as [string, string, Uint8Array, Element];
    expect([name, type, from]).toEqual(['ohm-s-law-v-i-r.svg', 'image/svg+xml', anchor]);
    const text = new TextDecoder().decode(bytes);
    expect(text.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<svg')).toBe(true);
    expect(text).toContain('<title>Ohm');
    expect(text).toContain('half &lt;b&gt;way&lt;/b&gt;');
    expect(text).not.toMatch(/data-drag|role=|aria-|tabindex|class=/u);
  });

  it('passes a cancelled dialog back, and rejects with a readable reason when the page cannot draw a PNG', async () => {
    const cancelled = await saveFigure({ svg: drawnLine(), format: 'svg', title: '' }, async () => 'cancelled', words);
    expect(cancelled).toBe('cancelled');
    const save = vi.fn(async () => 'saved');
    const Image = window.Image;
    // A page whose images never load, as when the drawing cannot be read as a picture.
    (window as unknown as { Image: unknown }).Image = class {
      onerror: (() => void) | null = null;
      set src(_: string) {
        setTimeout(() => this.onerror?.(), 0);
      }
    };
    try {
      await expect(saveFigure({ svg: drawnLine(), format: 'png', title: 'x' }, save, words)).rejects.toThrow(
        'This browser could not read the drawing as a picture.',
      );
    } finally {
      (window as unknown as { Image: unknown }).Image = Image;
    }
    expect(save).not.toHaveBeenCalled();
  });
});
