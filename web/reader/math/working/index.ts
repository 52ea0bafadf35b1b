// Checks of a learner's working lines.

export {
  checkLine,
  checkLines,
  acceptsKey,
  acceptsText,
  calculatorNumber,
  type WorkingOptions,
  type WorkingMode,
} from './lines';
export type { Binding, Binds, LineResult, LineStatus, Plot } from './result';
export type { Exact } from './exact';
