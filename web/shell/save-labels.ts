// The save panel's title and file-type name for each kind of file the page saves, from the
// learner's catalogue, so the native panel speaks the learner's language.
import type { Words } from '../i18n/words';
import type { SaveLabels } from './host/contract';

/** The catalogue keys of the panel's title and file-type name, by the saved file's type. */
const KEYS: Readonly<Record<string, { readonly title: string; readonly filter: string }>> = {
  'application/pdf': { title: 'save.pdfTitle', filter: 'save.pdf' },
  'image/png': { title: 'save.pictureTitle', filter: 'save.png' },
  'image/svg+xml': { title: 'save.pictureTitle', filter: 'save.svg' },
  'text/html': { title: 'save.pageTitle', filter: 'save.html' },
  'application/json': { title: 'save.fileTitle', filter: 'save.json' },
  'application/vnd.fennwold.review+json': { title: 'save.reviewTitle', filter: 'save.review' },
};

/** The panel's words for a file type in the given language; none for a type the program does not save. */
export function saveLabels(words: Pick<Words, 't'>, type: string): SaveLabels | undefined {
  const keys = KEYS[type.split(';')[0].trim().toLowerCase()];
  return keys ? { title: words.t(keys.title), filter: words.t(keys.filter) } : undefined;
}
