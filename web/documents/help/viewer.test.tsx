// @vitest-environment happy-dom
import { act, cleanup, fireEvent } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { settingsKey } from '../../shell/settings-store';
import { mountHelp } from './mount';

let host: HTMLElement | undefined;
afterEach(() => {
  cleanup();
  host?.remove();
  localStorage.clear();
});

async function mount(query: string): Promise<HTMLElement> {
  host = document.createElement('div');
  document.body.appendChild(host);
  await act(() => mountHelp(host!, query));
  return host;
}

async function find(root: HTMLElement, text: string) {
  const field = root.querySelector<HTMLInputElement>('input[type="search"]')!;
  await act(() => {
    field.value = text;
    fireEvent.input(field);
  });
}

const visible = (root: HTMLElement, selector: string) =>
  [...root.querySelectorAll<HTMLElement>(selector)].filter((e) => !e.hidden);

describe('the help viewer', () => {
  it('opens in the help window with the title focused and every section shown', async () => {
    const root = await mount('?help=window');
    expect(document.title).toBe('Fennwold Help');
    expect(document.documentElement.getAttribute('data-screen')).toBe('help');
    expect(document.activeElement).toBe(root.querySelector('h1'));
    expect(root.querySelector('.fenn-help-product')!.textContent).toBe('Fennwold');
    expect(root.querySelector('a[href="?library"]')).toBeNull();
    expect(root.querySelector('[data-help]')!.getAttribute('data-help-shown')).toBe('12');
    expect(visible(root, '[data-help-section]')).toHaveLength(12);
    expect(root.querySelector('[role="status"]')!.textContent).toBe('');
    expect(root.querySelector('kbd')).not.toBeNull();
  });

  it('filters as the reader types: "Print" shows the print edition', async () => {
    const root = await mount('?help');
    expect(root.querySelector('a[href="?library"]')!.textContent).toBe('← Back to the library');
    await find(root, 'Print');
    const shown = visible(root, '[data-help-section]').map((s) => s.getAttribute('data-help-section'));
    expect(shown).toContain('help-the-print-edition');
    expect(root.querySelector('[role="status"]')!.textContent).toBe(
      `Showing ${shown.length} section${shown.length === 1 ? '' : 's'} of 12.`,
    );
    expect(root.querySelector<HTMLElement>('.fenn-help-intro')!.hidden).toBe(true);
    // The topic list hides the links of hidden sections.
    expect(visible(root, '.fenn-help-list li')).toHaveLength(shown.length);
  });

  it('shows one part under its section when only that part matches', async () => {
    const root = await mount('?help');
    await find(root, 'checkpoint');
    expect(visible(root, '[data-help-section]').map((s) => s.id)).toEqual(['help-checkpoints-and-locked-exercises']);
    await find(root, 'alt');
    const reading = root.querySelector<HTMLElement>('#help-reading')!;
    expect(reading.hidden).toBe(false);
    expect(visible(reading, '.fenn-help-part').map((p) => p.id)).toEqual(['help-turning-pages']);
  });

  it('says so when nothing matches, hiding the introduction and every section', async () => {
    const root = await mount('?help');
    await find(root, '  zebra ');
    expect(visible(root, '[data-help-section]')).toHaveLength(0);
    expect(root.querySelector('[role="status"]')!.textContent).toBe('Nothing in the help matches “zebra”.');
    expect(root.querySelector('.fenn-help-hint')!.textContent).toContain('clear the box to see every section');
    expect(root.querySelector<HTMLElement>('.fenn-help-intro')!.hidden).toBe(true);
  });

  it('speaks the reader language and marks the English text as English', async () => {
    localStorage.setItem(settingsKey('default'), JSON.stringify({ language: 'uk' }));
    const root = await mount('?help');
    expect(document.documentElement.lang).toBe('uk');
    expect(root.querySelector('.fenn-help-note')!.textContent).toBe('Текст довідки — англійською мовою.');
    expect(root.querySelector('label')!.textContent).toBe('Знайти в довідці');
    expect(root.querySelector('h1')!.getAttribute('lang')).toBe('en');
    expect(root.querySelector('.fenn-help-text > div')!.getAttribute('lang')).toBe('en');
  });
});
