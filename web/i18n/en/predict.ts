// Predictions of explores: the sentence that compares a committed prediction with the true result.
import type { Catalogue } from '../catalogue';

const predict: Catalogue = {
  'predict.compare.broken':
    'This prediction has a problem in the book, so it could not be compared. The controls are unlocked: explore away.',
  'predict.compare.exact': 'You predicted {mine}, and the true result is {expected}: spot on. Now explore and see why.',
  'predict.compare.within':
    'You predicted {mine}, and the true result is {expected}: close enough, you were right. Now explore and see why.',
  'predict.compare.offBy':
    'You predicted {mine}, and the true result is {expected}: {off} away. Now explore and see where the difference comes from.',
  'predict.compare.numberRight':
    'You predicted {mine}, and the true result is {expected}: you were right. Now explore and see why.',
  'predict.compare.numberOff':
    'You predicted {mine}, and the true result is {expected}: off by {off}. Now explore and see where the difference comes from.',
  'predict.compare.numberMiss':
    'You predicted {mine}, and the true result is {expected}. Now explore and see where the difference comes from.',
  'predict.compare.choiceRight':
    'You predicted {mine}, and that is what happens: you were right. Now explore and see why.',
  'predict.compare.choiceMiss': 'You predicted {mine}, but the true result is {expected}. Now explore and see why.',
  'predict.compare.right':
    'You predicted {mine}, and the true result is {expected}: you were right. Now explore and see why.',
  'predict.compare.miss': 'You predicted {mine}, but the true result is {expected}. Now explore and see why.',
};
/** The English catalogue's part for predictions. */
export default predict;
