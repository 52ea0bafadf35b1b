// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WORDS } from '../../i18n';
import { type EditionAction, type PdfActionResult, type PdfHost, printEditionAction } from './actions';
import { printEditionFileName } from './file-name';
import { PdfView } from './pdf-view';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const bytes = new TextEncoder().encode('%PDF-1.4 a print edition');

describe('printEditionFileName', () => {
  it.each([
    ['Élan vital: 2nd edition', 'elan-vital-2nd-edition.pdf'],
    ['?!…', 'book.pdf'],
    ['Оптика', 'book.pdf'],
    ['', 'book.pdf'],
    ['  Light & Shadow  ', 'light-shadow.pdf'],
    ['a'.repeat(100), 'a'.repeat(80) + '.pdf'],
    // The cut comes after trimming, so a cut name may end in a hyphen.
    ['a'.repeat(79) + ' b', 'a'.repeat(79) + '-.pdf'],
  ])('%j gives %j', (title, name) => {
    expect(printEditionFileName(title)).toBe(name);
  });
});

describe('printEditionAction', () => {
  const run = (host: PdfHost | undefined, action: 'export' | 'print', frame?: HTMLIFrameElement) =>
    printEditionAction(host, action, 'Élan vital', bytes, frame, DEFAULT_WORDS);

  it('exports through the save dialog under the title-made name', async () => {
    const saveFile = vi.fn(async () => true);
    expect(await run({ saveFile }, 'export')).toEqual({ ok: true, message: 'Saved elan-vital.pdf.' });
    expect(saveFile).toHaveBeenCalledWith('elan-vital.pdf', 'application/pdf', bytes, undefined, {
      title: 'Export the print edition',
      filter: 'PDF',
    });
  });

  it('says nothing when the save is cancelled', async () => {
    expect(await run({ saveFile: async () => false }, 'export')).toBeUndefined();
  });

  it.each([
    [
      'export',
      new Error('/home/ann/x.pdf: Permission denied...'),
      'The print edition could not be saved: /home/ann/x.pdf: Permission denied.',
    ],
    ['export', new Error(''), 'The print edition could not be saved. Try again.'],
    ['print', 'the window is gone', 'The print edition could not be printed: the window is gone.'],
    ['print', undefined, 'The print edition could not be printed. Try again.'],
  ] as const)('a failed %s says why', async (action, error, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const host: PdfHost = {
      saveFile: () => Promise.reject(error),
      printPdf: () => Promise.reject(error),
    };
    expect(await run(host, action)).toEqual({ ok: false, message });
    expect(console.error).toHaveBeenCalledWith(`Fennwold: could not ${action} the print edition`, error);
  });

  it('prints through the host and answers only when the print has ended', async () => {
    let end!: () => void;
    const printPdf = vi.fn(() => new Promise<void>((resolve) => (end = resolve)));
    let settled = false;
    const done = run({ printPdf }, 'print').then((r) => {
      settled = true;
      return r;
    });
    await Promise.resolve();
    expect(printPdf).toHaveBeenCalledWith('elan-vital.pdf', bytes);
    expect(settled).toBe(false);
    end();
    expect(await done).toBeUndefined();
  });

  it('without a host, exports as a download and prints the view frame or a hidden one', async () => {
    const clicks: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicks.push(this.download);
    });
    expect(await run(undefined, 'export')).toEqual({ ok: true, message: 'Downloading elan-vital.pdf.' });
    expect(clicks).toEqual(['elan-vital.pdf']);

    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    const print = vi.fn();
    Object.defineProperty(frame, 'contentWindow', { value: { focus: vi.fn(), print } });
    expect(await run(undefined, 'print', frame)).toBeUndefined();
    expect(print).toHaveBeenCalledOnce();

    expect(await run(undefined, 'print')).toBeUndefined();
    const hidden = document.querySelector<HTMLIFrameElement>('iframe.pdf-print-frame')!;
    expect(hidden.title).toBe('Élan vital, print edition, for printing');
    expect(hidden.getAttribute('aria-hidden')).toBe('true');
    expect(hidden.tabIndex).toBe(-1);
    expect(hidden.src).toMatch(/^blob:/);
  });
});

describe('PdfView', () => {
  const view = (
    onSend = vi.fn(async (_a: EditionAction, _f?: HTMLIFrameElement): Promise<PdfActionResult> => undefined),
    onBack = vi.fn(),
  ) => {
    const r = render(<PdfView title="Élan vital" bytes={bytes} onBack={onBack} onSend={onSend} />);
    return { ...r, onSend, onBack };
  };

  it('shows the title, focuses it and names the page and the frame', () => {
    const { container } = view();
    const h1 = container.querySelector('h1')!;
    expect(document.activeElement).toBe(h1);
    expect(document.title).toBe('Élan vital · Print edition');
    const frame = container.querySelector<HTMLIFrameElement>('[data-pdf-frame]')!;
    expect(frame.title).toBe('Élan vital, print edition (PDF)');
    expect(frame.src).toMatch(/^blob:/);
    expect(container.querySelector('.fenn-pdf-kind')!.textContent).toBe('Print edition');
  });

  it('sends print with its frame, shows a failure as a problem and announces it', async () => {
    vi.useFakeTimers();
    const onSend = vi.fn(async (_a: EditionAction, _f?: HTMLIFrameElement): Promise<PdfActionResult> => ({
      ok: false,
      message: 'The print edition could not be printed. Try again.',
    }));
    const { container } = view(onSend);
    await act(async () => {
      fireEvent.click(container.querySelector('[data-action="print-pdf"]')!);
    });
    expect(onSend).toHaveBeenCalledWith('print', container.querySelector('[data-pdf-frame]'));
    expect(container.querySelector('[data-pdf-problem]')!.textContent).toBe(
      'The print edition could not be printed. Try again.',
    );
    await act(async () => {
      vi.advanceTimersByTime(60);
    });
    expect(container.querySelector('[data-pdf-said]')!.textContent).toBe(
      'The print edition could not be printed. Try again.',
    );
  });

  it('shows nothing after a cancelled export', async () => {
    const { container, onSend } = view();
    await act(async () => {
      fireEvent.click(container.querySelector('[data-action="export-pdf"]')!);
    });
    expect(onSend).toHaveBeenCalledWith('export', undefined);
    expect(container.querySelector('[data-pdf-problem]')).toBeNull();
    expect(container.querySelector('[data-pdf-said]')).toBeNull();
  });

  it('goes back on Escape unless a field took it', () => {
    const { onBack } = view();
    const field = document.createElement('input');
    field.addEventListener('keydown', (e) => e.preventDefault());
    document.body.appendChild(field);
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(onBack).not.toHaveBeenCalled();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onBack).toHaveBeenCalledOnce();
    field.remove();
  });
});
