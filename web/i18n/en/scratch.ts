// Texts of the scratch drawing area.
import type { Catalogue } from '../catalogue';

const scratch: Catalogue = {
  'scratch.label': 'Scratch area',
  'scratch.sub': 'for a pen, a finger or a mouse: optional, and never checked.',
  'scratch.drawing': 'Scratch drawing: {contents}',
  'scratch.empty': 'empty',
  'scratch.strokes': { one: '{n} stroke', other: '{n} strokes' },
  'scratch.undo': 'Undo',
  'scratch.undoLabel': 'Undo last stroke',
  'scratch.clear': 'Clear',
  'scratch.clearLabel': 'Clear scratch area',
  'scratch.full': 'The scratch area is full. Undo or clear some strokes to draw more.',
  'scratch.fullNow': 'The scratch area is full now. Undo or clear some strokes to draw more.',
  'scratch.restored': 'The cleared drawing is back.',
  'scratch.undoneEmpty': 'Last stroke undone. The scratch area is empty.',
  'scratch.undone': 'Last stroke undone; {left} left.',
  'scratch.nothingToUndo': 'Nothing to undo.',
  'scratch.cleared': 'Scratch area cleared. Undo brings it back.',
  'scratch.alreadyEmpty': 'The scratch area is already empty.',
  'scratch.saveFailed': 'Your scratch could not be saved. It stays on screen until you leave the page.',
};
/** The English catalogue's part for texts of the scratch drawing area. */
export default scratch;
