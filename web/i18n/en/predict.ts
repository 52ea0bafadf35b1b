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
  'predict.form': 'Your prediction: {name}',
  'predict.field': 'Your prediction',
  'predict.before': 'Predict first',
  'predict.after': 'Your prediction',
  'predict.commit': 'Commit prediction',
  'predict.loading': 'Loading your progress…',
  'predict.busyApp':
    'This book is open in another Fennwold window: predict there, or close it and this window takes over.',
  'predict.busy': 'This book is open in another tab: predict there, or close it and this tab takes over.',
  'predict.unavailable': 'Predictions cannot be recorded right now.',
  'predict.stillLoading': 'Your progress is still loading. Try again in a moment.',
  'predict.empty': 'Give a prediction first.',
  'predict.saveFailed': 'Your prediction could not be saved. Try again.',
  'predict.youPredicted': 'You predicted',
  'predict.trueResult': 'True result',
  'predict.markerCoordinates': 'Prediction marker coordinates',
  'predict.x': 'Prediction, x',
  'predict.y': 'Prediction, y',
  'predict.xShort': 'Prediction x',
  'predict.yShort': 'y',
  'predict.orType': 'or type it',
  'predict.marker': 'Prediction marker',
  'predict.onLine': 'Prediction, place on the line',
  'predict.onLineShort': 'Prediction',
  'predict.row': 'Row',
  'predict.column': 'Column',
};
/** The English catalogue's part for predictions. */
export default predict;
