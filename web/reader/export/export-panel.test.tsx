// @vitest-environment happy-dom
// The export panel: what each button hands to the save function, the status it says after, and
// the drawing's project page.
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { WordsContext } from '../../i18n/context';
import { ProgressContext, type ProgressInfo } from '../../shell/progress-context';
import type { PageSaveFile, SaveAnswer } from '../../shell/save-file';
import { DrawingExport, ExportPanel, FigureExport } from './export-panel';

afterEach(cleanup);
const words = wordsFor('en', 'adult');

type Call = { name: string; type: string; text: string; anchor?: Element };
/** A save function that records what it was given and answers as told. */
function saver(answer: SaveAnswer = 'saved') {
  const calls: Call[] = [];
  const save: PageSaveFile = async (name, type, bytes, anchor) => {
    calls.push({ name, type, text: new TextDecoder().decode(bytes), ...(anchor ? { anchor } : {}) });
    return answer;
  };
  return { calls, save };
}

const status = (root: Element) => root.querySelector('.fenn-export-status')!;
const press = (root: Element, kind: string) => fireEvent.click(root.querySelector(`[data-export-action="${kind}"]`)!);

const SQUARE = {
  events: [0, 90, 180, 270].map((heading, i) => ({
    op: 'move',
    t: 0,
    from: [
      [0, 0],
      [50, 0],
      [50, 50],
      [0, 50],
    ][i],
    to: [
      [50, 0],
      [50, 50],
      [0, 50],
      [0, 0],
    ][i],
    pen: true,
    color: 'blue',
    width: 2,
    heading,
  })),
};

describe('the export panel', () => {
  it('saves the picture named from the trimmed title and says so; the same status again gets a trailing blank', async () => {
    const { calls, save } = saver();
    const view = render(
      <ExportPanel
        domId="f"
        summary="Save this figure"
        defaultTitle="Ohm's law: V = I·R"
        kinds={['svg', 'png']}
        svg={(title) => `<svg xmlns="http://www.w3.org/2000/svg"><title>${title}</title></svg>`}
        fallbackName="figure"
        save={save}
      />,
    );
    const root = view.container;
    const field = root.querySelector<HTMLInputElement>('#f-export-title')!;
    expect(field.value).toBe("Ohm's law: V = I·R");
    expect(field.getAttribute('aria-describedby')).toBe('f-export-note');
    expect(root.querySelector('#f-export-note')!.textContent).toBe('The title names the file.');
    expect(root.querySelector('[data-export-action=page]')).toBeNull();
    fireEvent.input(field, { target: { value: '  Ohm’s law  ' } });
    press(root, 'svg');
    await waitFor(() => expect(status(root).textContent).toBe('Saved the picture as ohm-s-law.svg.'));
    expect(calls[0]).toMatchObject({ name: 'ohm-s-law.svg', type: 'image/svg+xml;charset=utf-8' });
    expect(calls[0].text).toContain('<title>Ohm’s law</title>');
    expect(calls[0].anchor?.getAttribute('data-export-action')).toBe('svg');
    press(root, 'svg');
    await waitFor(() => expect(status(root).textContent).toBe('Saved the picture as ohm-s-law.svg. '));
    press(root, 'svg');
    await waitFor(() => expect(calls).toHaveLength(3));
    await waitFor(() => expect(status(root).textContent).toBe('Saved the picture as ohm-s-law.svg.'));
    expect(status(root).getAttribute('data-tone')).toBeNull();
  });

  it('says nothing when the learner cancels the dialog, and an error when there is no picture or it cannot be made', async () => {
    const cancelled = saver('cancelled');
    let svg: string | undefined = '<svg xmlns="http://www.w3.org/2000/svg"/>';
    const view = render(
      <ExportPanel
        domId="f"
        summary="s"
        defaultTitle=""
        kinds={['svg']}
        svg={() => {
          if (svg === 'throw') throw new Error('the drawing went away');
          return svg;
        }}
        fallbackName="figure"
        save={cancelled.save}
      />,
    );
    const root = view.container;
    press(root, 'svg');
    await waitFor(() => expect(cancelled.calls).toHaveLength(1));
    expect(cancelled.calls[0].name).toBe('figure.svg');
    expect(status(root).textContent).toBe('');
    svg = undefined;
    press(root, 'svg');
    await waitFor(() => expect(status(root).textContent).toBe('There is no picture to save yet.'));
    expect(status(root).getAttribute('data-tone')).toBe('error');
    svg = 'throw';
    press(root, 'svg');
    await waitFor(() => expect(status(root).textContent).toBe('The file could not be made: the drawing went away'));
    expect(cancelled.calls).toHaveLength(1);
  });

  it('goes through the program’s save dialog with its words, and downloads where there is none', async () => {
    const saveFile = vi.fn(async () => true);
    const progress = { host: { saveFile } } as unknown as ProgressInfo;
    const svg = () => '<svg xmlns="http://www.w3.org/2000/svg"/>';
    const inApp = render(
      <ProgressContext.Provider value={progress}>
        <ExportPanel domId="a" summary="s" defaultTitle="Graph" kinds={['svg']} svg={svg} fallbackName="figure" />
      </ProgressContext.Provider>,
    );
    press(inApp.container, 'svg');
    await waitFor(() => expect(status(inApp.container).textContent).toBe('Saved the picture as graph.svg.'));
    expect(saveFile.mock.calls[0]).toEqual([
      'graph.svg',
      'image/svg+xml;charset=utf-8',
      expect.any(Uint8Array),
      expect.objectContaining({ width: expect.any(Number) }),
      { title: 'Save the picture', filter: 'SVG image' },
    ]);
    cleanup();

    const clicked: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    });
    try {
      const browser = render(
        <ExportPanel domId="b" summary="s" defaultTitle="My graph" kinds={['svg']} svg={svg} fallbackName="figure" />,
      );
      press(browser.container, 'svg');
      await waitFor(() => expect(status(browser.container).textContent).toBe('Saved the picture as my-graph.svg.'));
      expect(clicked).toEqual(['my-graph.svg']);
    } finally {
      click.mockRestore();
    }
  });
});

describe('the drawing’s export', () => {
  it('offers the project page only with the code, and the page shows the code as text, escaped', async () => {
    const plain = render(<DrawingExport trace={SQUARE} domId="d" />);
    expect(plain.container.querySelector('summary')!.textContent).toBe('Save or print this drawing');
    expect(
      [...plain.container.querySelectorAll('[data-export-action]')].map((b) => b.getAttribute('data-export-action')),
    ).toEqual(['svg', 'png']);
    expect(plain.container.querySelector<HTMLInputElement>('.fenn-export-title')!.value).toBe('My drawing');
    cleanup();

    const { calls, save } = saver();
    const code = 'import turtle\nt = turtle.Turtle()\nprint("</pre><script>alert(1)</script>")   \n\n';
    const view = render(
      <WordsContext.Provider value={words}>
        <DrawingExport trace={SQUARE} domId="d" source={code} defaultTitle='A "square" <b>' save={save} />
      </WordsContext.Provider>,
    );
    const root = view.container;
    expect(root.querySelector('.fenn-export-note')!.textContent).toContain('The project page puts the title');
    press(root, 'page');
    await waitFor(() =>
      expect(status(root).textContent).toBe('Saved the project page as a-square-b.html. Open it to print it.'),
    );
    const page = calls[0];
    expect(page.type).toBe('text/html;charset=utf-8');
    const doc = new DOMParser().parseFromString(page.text, 'text/html');
    expect(doc.documentElement.lang).toBe('en');
    expect(doc.title).toBe('A "square" <b>');
    expect(doc.querySelector('h1')!.textContent).toBe('A "square" <b>');
    expect(doc.querySelector('h2')!.textContent).toBe('The code (Python)');
    expect(doc.querySelector('pre')!.textContent).toBe(code.trimEnd());
    expect(doc.querySelectorAll('script')).toHaveLength(0);
    expect(doc.querySelector('figure svg title')!.textContent).toBe('Drawing: A "square" <b>');
    expect(doc.querySelector('figure svg rect')!.getAttribute('fill')).toBe('#ffffff');
    expect(doc.querySelector('figcaption')!.textContent).toMatch(/^The turtle drew 4 lines of length 50/u);
    expect(page.text).not.toContain('<?xml');

    press(root, 'svg');
    await waitFor(() => expect(calls).toHaveLength(2));
    expect(calls[1].name).toBe('a-square-b.svg');
    expect(calls[1].text.startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<svg')).toBe(true);
    expect(calls[1].text).toContain('<title>A "square" &lt;b&gt;</title>');
  });

  it('names a drawing with a blank title after the turtle and has no picture when the turtle did nothing', async () => {
    const { calls, save } = saver();
    const view = render(<DrawingExport trace={SQUARE} domId="d" defaultTitle="" save={save} />);
    press(view.container, 'svg');
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(calls[0].name).toBe('drawing.svg');
    expect(calls[0].text).toContain('<title>Turtle drawing</title>');
    cleanup();
    const idle = render(<DrawingExport trace={{ events: [] }} domId="d" save={save} />);
    press(idle.container, 'png');
    await waitFor(() => expect(status(idle.container).textContent).toBe('There is no picture to save yet.'));
  });
});

describe('an explore figure’s export', () => {
  it('saves the block’s largest picture with its typeset labels, read in the light scheme', async () => {
    const style = document.head.appendChild(document.createElement('style'));
    style.textContent =
      '[data-theme=light] .fenn-fig-label { color: rgb(10, 20, 30); } [data-theme=dark] .fenn-fig-label { color: rgb(200, 200, 200); }' +
      '[data-theme=light] .plot { background-color: rgb(250, 250, 250); } [data-theme=dark] .plot { background-color: rgb(20, 20, 20); }';
    document.documentElement.setAttribute('data-theme', 'dark');
    const block = document.body.appendChild(document.createElement('section'));
    block.id = 'explore-g';
    block.innerHTML =
      '<div class="plot"><svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 200 100" class="big"><line x1="0" y1="0" x2="200" y2="100" class="curve"/></svg>' +
      '<div class="fenn-fig-labels"><span class="fenn-fig-label is-start" style="left: 25%; top: 50%; font-size: 10px"></span>' +
      '<span class="fenn-fig-label is-end" style="left: 90%; top: 10%; display: none">hidden</span></div></div>' +
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" class="icon"><circle r="4"/></svg>';
    const box = (w: number, h: number) => () =>
      ({ x: 0, y: 0, left: 0, top: 0, width: w, height: h, right: w, bottom: h }) as DOMRect;
    block.querySelector<SVGSVGElement>('svg.big')!.getBoundingClientRect = box(400, 200);
    block.querySelector<SVGSVGElement>('svg.icon')!.getBoundingClientRect = box(16, 16);
    const katex = (await import('katex')).default;
    block.querySelector('.fenn-fig-label')!.innerHTML = katex.renderToString('d^2', { output: 'htmlAndMathml' });

    const { calls, save } = saver();
    const view = render(<FigureExport domId="explore-g" defaultTitle="Figure 2" save={save} />);
    press(view.container, 'svg');
    await waitFor(() => expect(calls).toHaveLength(1));
    expect(document.documentElement.getAttribute('data-theme')).toBe('dark');
    const saved = new DOMParser().parseFromString(calls[0].text, 'image/svg+xml').documentElement;
    expect(calls[0].name).toBe('figure-2.svg');
    expect(saved.getAttribute('viewBox')).toBe('0 0 200 100');
    expect(saved.querySelector('circle')).toBeNull();
    expect(saved.querySelector('title')!.textContent).toBe('Figure 2');
    expect(saved.querySelector('rect')!.getAttribute('fill')).toBe('rgb(250, 250, 250)');
    const labels = [...saved.querySelectorAll('text')];
    expect(labels).toHaveLength(1);
    const label = labels[0];
    expect(label.textContent).toBe('d²');
    expect([label.getAttribute('x'), label.getAttribute('y'), label.getAttribute('text-anchor')]).toEqual([
      '50',
      '50',
      'start',
    ]);
    expect(label.getAttribute('fill')).toBe('rgb(10, 20, 30)');
    expect(label.getAttribute('stroke')).toBe('rgb(250, 250, 250)');
    expect(label.getAttribute('font-size')).toBe('5.6');
    expect(saved.lastElementChild).toBe(label);
    document.documentElement.removeAttribute('data-theme');
    style.remove();
    block.remove();
  });
});
