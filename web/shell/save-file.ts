// The page's way of saving a file: the host's save dialog in the program, a download elsewhere.
import { downloadBlob } from '../documents/pdf/actions';
import type { Words } from '../i18n/words';
import type { FennHost } from './host/contract';
import { saveLabels } from './save-labels';

/** How a save ended: written where the learner chose, cancelled, or handed to the browser as a download. */
export type SaveAnswer = 'saved' | 'cancelled' | 'downloaded';

/** Saves bytes under a name and type, the dialog placed by the element the request came from. */
export type PageSaveFile = (name: string, type: string, bytes: Uint8Array, anchor?: Element) => Promise<SaveAnswer>;

/** The file-saving function of a page: through the host's `saveFile` when it has one (its panel in the words' language), else as a download. */
export function pageSaveFile(
  host: Pick<FennHost, 'saveFile'> | undefined,
  doc: Document = document,
  words?: Pick<Words, 't'>,
): PageSaveFile {
  return async (name, type, bytes, anchor) => {
    if (host?.saveFile) {
      const box = anchor?.getBoundingClientRect();
      const rect = box ? { x: box.x, y: box.y, width: box.width, height: box.height } : undefined;
      const labels = words && saveLabels(words, type);
      return (await host.saveFile(name, type, bytes, rect, labels)) ? 'saved' : 'cancelled';
    }
    downloadBlob(doc, name, new Blob([bytes.slice()], { type }));
    return 'downloaded';
  };
}
