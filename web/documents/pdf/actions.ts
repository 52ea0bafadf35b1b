// Exporting and printing the print edition: through the host's save and print dialogs on the
// desktop, as a download and the browser's own printing elsewhere.
import type { Words } from '../../i18n/words';
import { errorReason } from '../../records/errors';
import { PDF_TYPE, printEditionFileName } from './file-name';
import type { AnchorRect, SaveLabels } from '../../shell/host/contract';
import { saveLabels } from '../../shell/save-labels';

/** What the library's print edition buttons ask for besides reading. */
export type EditionAction = 'export' | 'print';

/** What an action tells the learner; nothing when there is nothing to say (a cancelled save). */
export type PdfActionResult = { ok: boolean; message: string } | undefined;

/** The host methods the actions use; either may be missing. */
export interface PdfHost {
  saveFile?(name: string, type: string, bytes: Uint8Array, anchor?: AnchorRect, labels?: SaveLabels): Promise<boolean>;
  printPdf?(name: string, bytes: Uint8Array): Promise<void>;
}

/** How long a hidden print frame and its address outlive the print call. */
export const PRINT_FRAME_LIFETIME_MS = 60_000;

// The bytes as a part of a Blob (a copy when they sit in a shared or offset buffer).
function blobOf(bytes: Uint8Array): Blob {
  return new Blob([bytes.slice()], { type: PDF_TYPE });
}

/** Starts a download of `blob` under `name` from the document. */
export function downloadBlob(doc: Document, name: string, blob: Blob): void {
  const url = URL.createObjectURL(blob);
  const link = doc.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  doc.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), PRINT_FRAME_LIFETIME_MS);
}

function printHidden(doc: Document, title: string, bytes: Uint8Array, words: Words): void {
  const url = URL.createObjectURL(blobOf(bytes));
  const frame = doc.createElement('iframe');
  frame.className = 'pdf-print-frame';
  frame.title = words.t('pdf.printFrame', { title });
  frame.setAttribute('aria-hidden', 'true');
  frame.tabIndex = -1;
  frame.style.cssText = 'position:fixed;width:0;height:0;border:0;visibility:hidden';
  frame.addEventListener('load', () => {
    frame.contentWindow?.focus();
    frame.contentWindow?.print();
    setTimeout(() => {
      frame.remove();
      URL.revokeObjectURL(url);
    }, PRINT_FRAME_LIFETIME_MS);
  });
  frame.src = url;
  doc.body.appendChild(frame);
}

/** Exports or prints the print edition and says how it went; never throws. */
export async function printEditionAction(
  host: PdfHost | undefined,
  action: EditionAction,
  title: string,
  bytes: Uint8Array,
  frame: HTMLIFrameElement | undefined,
  words: Words,
): Promise<PdfActionResult> {
  const name = printEditionFileName(title);
  try {
    if (action === 'export') {
      if (host?.saveFile) {
        const saved = await host.saveFile(name, PDF_TYPE, bytes, undefined, saveLabels(words, PDF_TYPE));
        return saved ? { ok: true, message: words.t('pdf.saved', { name }) } : undefined;
      }
      downloadBlob(frame?.ownerDocument ?? document, name, blobOf(bytes));
      return { ok: true, message: words.t('pdf.downloading', { name }) };
    }
    if (host?.printPdf) {
      await host.printPdf(name, bytes);
    } else if (frame?.contentWindow) {
      frame.contentWindow.focus();
      frame.contentWindow.print();
    } else {
      printHidden(frame?.ownerDocument ?? document, title, bytes, words);
    }
    return undefined;
  } catch (error) {
    console.error(`Fennwold: could not ${action} the print edition`, error);
    const reason = errorReason(error);
    const key =
      action === 'export'
        ? reason
          ? 'pdf.notSavedReason'
          : 'pdf.notSaved'
        : reason
          ? 'pdf.notPrintedReason'
          : 'pdf.notPrinted';
    return { ok: false, message: words.t(key, { reason }) };
  }
}
