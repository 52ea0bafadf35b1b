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
/** What checking working lines answers: each line's status, its bindings and the plot of its rows. */
export type { Binding, Binds, LineResult, LineStatus, Plot } from './result';
/** An exact rational value, as working lines compare arithmetic exactly. */
export type { Exact } from './exact';
