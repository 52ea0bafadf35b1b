// Putting code into a code editor on the page the way a learner's paste does, with the
// document's own editing command as the fallback.
import { pollUntil } from './poll';
import { SelfTestFailure } from './results';

/** The code an editor shows, one line per `.cm-line`. */
export function editorCode(editor: Element): string {
  return [...editor.querySelectorAll('.cm-line')].map((line) => line.textContent ?? '').join('\n');
}

function selectAll(editor: HTMLElement, mac: boolean): void {
  const win = editor.ownerDocument.defaultView!;
  editor.dispatchEvent(
    new win.KeyboardEvent('keydown', {
      key: 'a',
      code: 'KeyA',
      metaKey: mac,
      ctrlKey: !mac,
      bubbles: true,
      cancelable: true,
    }),
  );
}

async function shows(editor: HTMLElement, want: string): Promise<boolean> {
  try {
    await pollUntil('the editor to show the new code', () => (editorCode(editor) === want ? true : null), 1500, 25);
    return true;
  } catch {
    return false;
  }
}

/**
 * Replaces an editor's code: select all and paste as plain text; when the editor does not show
 * exactly the code within 1.5 s, select all and insert it with the editing command instead.
 */
export async function putCode(editor: HTMLElement, code: string, platform: string): Promise<void> {
  const want = code.endsWith('\n') ? code.slice(0, -1) : code;
  const doc = editor.ownerDocument;
  const win = doc.defaultView!;
  const mac = platform === 'macos' || platform === 'ios';
  editor.focus();
  selectAll(editor, mac);
  const data = new win.DataTransfer();
  data.setData('text/plain', want);
  editor.dispatchEvent(new win.ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
  if (await shows(editor, want)) return;
  editor.focus();
  selectAll(editor, mac);
  try {
    doc.execCommand('insertText', false, want);
  } catch {
    // An engine without the editing command fails below like one whose command did nothing.
  }
  if (await shows(editor, want)) return;
  throw new SelfTestFailure('could not put the code into the editor', { want, got: editorCode(editor) });
}
