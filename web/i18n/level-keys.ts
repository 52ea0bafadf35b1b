// The keys each audience level rewrites in its own words, in the level's own
// order; the catalogue report compares the written level words against them.

import type { Language } from './languages';
import type { Level } from './levels';

/** Keys the young level rewrites (English only). */
export const YOUNG_KEYS: readonly string[] = [
  'explore.locked', 'draws.locked', 'predict.compare.exact', 'predict.compare.within', 'predict.compare.offBy',
  'predict.compare.numberRight', 'predict.compare.numberOff', 'predict.compare.numberMiss',
  'predict.compare.choiceRight', 'predict.compare.choiceMiss',
];

/** Keys the child level rewrites in English. */
export const CHILD_KEYS: readonly string[] = [
  'plane.help', 'plot.help', 'print.predict', 'print.predictPage', 'print.afterPredict', 'print.solutions',
  'print.checkpointLead', 'print.checkAll', 'print.checkSome', 'print.markLegend', 'print.drawsNote',
  'answer.tooLarge', 'answer.noRealValue', 'answer.noRealValueBare', 'input.reason.divisionByZero',
  'answer.needNumber', 'answer.needVector', 'answer.needVectorLong', 'answer.someComponentsBlank',
  'answer.vectorFormat', 'answer.vectorFormatLong', 'answer.sign.number', 'answer.sign.vector', 'answer.magnitude',
  'answer.precisionDigits', 'answer.precisionWithin', 'answer.swappedComponents', 'answer.wrongValue.vector',
  'answer.wrongValue.point', 'answer.someCellsBlank', 'answer.table.wrong', 'answer.text.wrongCase',
  'answer.text.quoted', 'answer.text.extraZeros', 'answer.text.missingZeros', 'input.unexpectedCharacter',
  'input.tooDeep', 'input.expected', 'input.context.parenthesis', 'input.unmatched', 'input.unexpected',
  'input.expectedValue', 'input.endsEarly', 'input.equals', 'input.fix.equals', 'input.conditionComparison',
  'input.missingOperator', 'input.fix.timesOrPower', 'input.commaOutside', 'input.fix.vectorAB', 'explore.locked',
  'explore.hiddenCurves', 'explore.hiddenItems', 'explore.hiddenBars', 'explore.noFigure', 'explore.problem',
  'draws.locked', 'predict.before', 'predict.after', 'predict.field', 'predict.form', 'predict.commit',
  'predict.marker', 'predict.markerGroup', 'predict.markerCoordinates', 'predict.x', 'predict.xShort', 'predict.y',
  'predict.onLine', 'predict.onLineShort', 'predict.row', 'predict.column', 'predict.busy', 'predict.busyApp',
  'predict.unavailable', 'predict.empty', 'predict.saveFailed', 'predict.youPredicted', 'predict.trueResult',
  'predict.compare.broken', 'predict.compare.exact', 'predict.compare.within', 'predict.compare.offBy',
  'predict.compare.numberRight', 'predict.compare.numberOff', 'predict.compare.numberMiss',
  'predict.compare.choiceRight', 'predict.compare.choiceMiss', 'predict.compare.right', 'predict.compare.miss',
  'explore.hiddenSteps', 'exercise.retrySaid', 'exercise.revealedSaid', 'exercise.revealedSaidReview',
  'exercise.check', 'exercise.showSolution', 'exercise.workedOnRequest', 'exercise.compare', 'exercise.revealTitle',
  'exercise.revealConfirm', 'solution.label', 'code.commitToRun', 'code.commitToRunMany', 'cellPredict.broken',
  'cellPredict.right', 'cellPredict.miss', 'cellPredict.recorded', 'cellPredict.next', 'cellPredict.pending',
  'field.readsAs', 'field.decimalPoint', 'field.decimalComma',
];

/** Child keys with English level words only. */
export const CHILD_KEYS_ONLY_EN: readonly string[] = [
  'answer.someCellsBlank', 'answer.table.wrong', 'answer.text.extraZeros', 'answer.text.missingZeros',
  'answer.text.quoted', 'answer.text.wrongCase', 'input.context.parenthesis', 'input.unexpected', 'input.unmatched',
  'print.checkAll', 'print.checkSome', 'print.checkpointLead', 'print.solutions',
];

/** Keys the teen level rewrites in English. */
export const TEEN_KEYS: readonly string[] = [
  'predict.commit', 'explore.locked', 'draws.locked', 'explore.hiddenCurves', 'explore.hiddenItems',
  'explore.hiddenBars', 'explore.hiddenSteps', 'code.commitToRun', 'code.commitToRunMany',
];

/** The keys a level rewrites for a language. */
export function levelKeys(level: Level, language: Language): readonly string[] {
  if (level === 'young') return language === 'en' ? YOUNG_KEYS : [];
  if (level === 'child') return language === 'en' ? CHILD_KEYS : CHILD_KEYS.filter((k) => !CHILD_KEYS_ONLY_EN.includes(k));
  if (level === 'teen') return language === 'en' ? TEEN_KEYS : ['predict.commit'];
  return [];
}
