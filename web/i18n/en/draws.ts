// Texts of an explore's random draws.
import type { Catalogue } from '../catalogue';

const draws: Catalogue = {
  'draws.group': 'Random draws',
  'draws.again': 'Draw again',
  'draws.count': 'Draw {n}',
  'draws.first': 'Back to draw 1',
  'draws.backDone': 'Back to draw 1, the draws in print',
  'draws.newDone': 'Draw {n}, new random draws',
  'draws.locked': 'Commit your prediction to draw again.',
};
/** The English catalogue's part for an explore's random draws. */
export default draws;
