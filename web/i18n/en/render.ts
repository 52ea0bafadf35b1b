// Texts of the content renderer: links, notes, formula references, failed values.
import type { Catalogue } from '../catalogue';

const render: Catalogue = {
  'render.couldNotEvaluate': 'Could not evaluate',
  'render.newTab': ' (opens in a new tab)',
  'render.note': 'Note {n}',
  'render.notes': 'Notes',
  'render.noteBack': 'Back to the text of note {n}',
  'render.formula': 'Formula {n}',
  'render.formulaShow': 'Show formula {n}',
  'render.formulaGo': 'Go to formula {n}',
};
/** The English catalogue's part for texts of the content renderer: links, notes, formula references, failed values. */
export default render;
