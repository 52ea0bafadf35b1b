// Texts of exercises.
import type { Catalogue } from '../catalogue';

const exercise: Catalogue = {
  'exercise.label': 'Exercise {number}',
  'exercise.labelBare': 'Exercise',
  'exercise.loading': 'Loading your progress…',
  'exercise.goToCheckpoint': 'Go to the checkpoint',
  'exercise.errorLocked': 'This exercise is locked. Pass the checkpoint named above first.',
  'exercise.errorClosedApp':
    'Your progress was closed in this window. Open the book again from the library to continue.',
  'exercise.errorClosed': 'Your progress was closed in this tab. Reload the page to continue.',
  'exercise.errorConfirm':
    'Showing the solution now needs a confirmation. Choose Show solution again to read what it means first.',
  'exercise.errorSave':
    'Your answer could not be saved, so it was not counted. Try again; if it keeps happening, reload the page.',
};
/** The English catalogue's part for texts of exercises. */
export default exercise;
