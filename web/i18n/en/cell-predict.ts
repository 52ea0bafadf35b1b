// Texts of a code cell's predictions: the comparison with the true answer and the steps of committing.
import type { Catalogue } from '../catalogue';

const cellPredict: Catalogue = {
  'cellPredict.answer': 'Answer',
  'cellPredict.next': 'Prediction recorded. Next prediction.',
  'cellPredict.recorded': 'Prediction recorded.',
  'cellPredict.running': 'Running the code.',
  'cellPredict.broken': 'This prediction has a problem in the book, so it could not be compared. The code can run now.',
  'cellPredict.quoted': '“{text}”',
  'cellPredict.right': 'You predicted {mine}, and that is right. Compare it with what the code does.',
  'cellPredict.miss': 'You predicted {mine}; the answer is {expected}. Look at what the code does to see why.',
  'cellPredict.pending': 'Recorded. The answers appear when every prediction is committed.',
};
/** The English catalogue's part for a code cell's predictions. */
export default cellPredict;
