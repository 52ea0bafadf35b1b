// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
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
    render: async () => ({ chapter: 'a', file: FILE, content: { file: FILE, children: [] }, diagnostics: [] }),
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
  return { backend, disk, writes, changeOutside };
}

const editorText = () => screen.getByLabelText('Markdown of A');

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
