// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it } from 'vitest';
import type { EditorBackend } from './backend';
import type { ChangeNotice } from './change-notice';
import { ChapterEditLayer } from './chapter-edit-layer';
import { EditorConflictError } from './errors';

afterEach(cleanup);

const FILE = 'chapters/a.md';

/** A backend over one file in memory, with the disk changeable from outside. */
function memoryBackend(initial: string) {
  const disk = { text: initial as string | undefined, stamp: 's0' };
  let stamps = 0;
  const listeners = new Set<(n: ChangeNotice) => void>();
  const writes: { text: string; stamp: string; force: boolean }[] = [];
  const renders: string[] = [];
  const backend = {
    source: async () => ({ chapter: 'a', file: FILE, text: disk.text!, stamp: disk.stamp }),
    writeSource: async (_c: string, text: string, stamp: string, force = false) => {
      writes.push({ text, stamp, force });
      if (!force && stamp !== disk.stamp) {
        throw new EditorConflictError(
          `${FILE} changed on disk since you opened it (in another editor, or by Claude)`,
          'reload it to take the text on disk, or keep yours to save over it',
          disk.text === undefined ? undefined : { text: disk.text, stamp: disk.stamp },
        );
      }
      const written = text !== disk.text;
      disk.text = text;
      disk.stamp = `s${++stamps}`;
      return { chapter: 'a', file: FILE, text, stamp: disk.stamp, written, diagnostics: [] };
    },
    render: async (_c: string, text: string) => {
      renders.push(text);
      return { chapter: 'a', file: FILE, content: { file: FILE, children: [] }, diagnostics: [] };
    },
    onChange: (listener: (n: ChangeNotice) => void) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  } as unknown as EditorBackend;
  const changeOutside = (text: string) => {
    disk.text = text;
    disk.stamp = `s${++stamps}`;
    for (const l of listeners) l({ kind: 'book', files: [FILE], self: false });
  };
  return { backend, disk, writes, renders, changeOutside };
}

const editorText = () => screen.getByLabelText('Markdown of A');

/** The CodeMirror view of the layer's text, once it has loaded. */
async function sourceView(): Promise<EditorView> {
  const content = await waitFor(() => {
    const el = document.querySelector<HTMLElement>('.fenn-ed-edit .cm-editor');
    expect(el).toBeTruthy();
    return el!;
  });
  const view = EditorView.findFromDOM(content)!;
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  // happy-dom reports a selection change inside CodeMirror's own update, which a browser never
  // does: the changes below are made with the editor unfocused (after the layer's first frame gave
  // it the focus), so it writes no DOM selection.
  view.contentDOM.blur();
  return view;
}

/** A change as the author makes it: the editor tells the layer, unlike a text set by the program. */
const typeAt = (view: EditorView, from: number, insert: string, to = from) =>
  view.dispatch({ changes: { from, to, insert }, userEvent: 'input.type' });

async function openLayer(initial = 'First text.\n') {
  const fake = memoryBackend(initial);
  let closed: boolean | undefined;
  render(
    <ChapterEditLayer
      backend={fake.backend}
      book={undefined}
      chapter={{ id: 'a', title: 'A', file: FILE }}
      onClose={(changed) => (closed = changed)}
    />,
  );
  await waitFor(() => expect(screen.getByText('Saved')).toBeTruthy());
  return { ...fake, closed: () => closed };
}

describe('the chapter edit layer', () => {
  it('saves with the stamp it read, and a second save has nothing to write', async () => {
    const { writes } = await openLayer();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText(`Nothing to save in ${FILE}. Its text and style checks find nothing to fix.`);
    expect(writes).toEqual([{ text: 'First text.\n', stamp: 's0', force: false }]);
    expect(screen.getByText('Checks: nothing to fix.')).toBeTruthy();
  });

  it('marks a keystroke unsaved, reads the text for its draft and saves what the editor holds', async () => {
    const { writes, renders } = await openLayer();
    const view = await sourceView();
    typeAt(view, 0, 'X');
    await screen.findByText('Unsaved changes');
    await waitFor(() => expect(renders.at(-1)).toBe('XFirst text.\n'));
    // Typed back to the text on disk: clean again once the pause is over and the text is read.
    typeAt(view, 0, '', 1);
    await waitFor(() => expect(renders.at(-1)).toBe('First text.\n'));
    await screen.findByText('Saved');
    // A save right after a keystroke, before any draft read the text, saves that keystroke too.
    typeAt(view, 0, 'Y');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText(`Saved ${FILE}. Its text and style checks find nothing to fix.`);
    expect(writes.at(-1)?.text).toBe('YFirst text.\n');
    expect(screen.getByText('Saved')).toBeTruthy();
  });

  it('takes a change made on disk while clean, and says so', async () => {
    const { changeOutside } = await openLayer();
    changeOutside('Changed elsewhere.\n');
    await screen.findByText(`${FILE} changed on disk; the editor shows it now.`);
    expect(editorText().textContent).toContain('Changed elsewhere.');
  });

  it('keeps a conflicting save from overwriting, and reloads the text on disk or saves over it', async () => {
    const { disk, writes, changeOutside } = await openLayer();
    // A save over a file changed since it was read is refused and nothing is lost.
    disk.text = 'Changed elsewhere.\n';
    disk.stamp = 'other';
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText(
      `${FILE} changed on disk since you opened it (in another editor, or by Claude). Your text is not saved.`,
    );
    expect(disk.text).toBe('Changed elsewhere.\n');
    fireEvent.click(screen.getByRole('button', { name: 'Keep mine and save' }));
    await screen.findByText(`Saved ${FILE}. Its text and style checks find nothing to fix.`);
    expect(writes.at(-1)).toEqual({ text: 'First text.\n', stamp: 's0', force: true });
    expect(disk.text).toBe('First text.\n');
    // Saved and clean again: the next change outside is taken, and the notice is gone.
    changeOutside('Third version.\n');
    await screen.findByText(`${FILE} changed on disk; the editor shows it now.`);
    expect(screen.queryByRole('button', { name: "Reload the file's text" })).toBeNull();
  });
});
