// Texts of explores: the controls, readouts, locked state, reset and table of steps.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Explore',
  'explore.controls': 'Controls',
  'explore.locked': 'Commit your prediction to unlock the controls.',
  'explore.reset': 'Back to start',
  'explore.resetDone': '{figure} is back at the start.',
  'explore.theFigure': 'The figure',
  'explore.readouts': 'Readouts',
  'explore.valueOf': '{name}, value',
  'explore.value': 'value',
  'explore.vector': 'vector {name}',
  'explore.component': '{name}, {component} component',
  'explore.componentN': 'component {n}',
  'explore.equals': 'equals',
  'explore.noValue': 'no value',
  'explore.problem': 'This interactive has a problem in the book, so it cannot be explored yet.',
  'explore.hiddenCurves': 'The curves appear once you commit your prediction.',
  'explore.hiddenItems': 'Part of the figure appears once you commit your prediction.',
  'explore.hiddenBars': 'The bars appear once you commit your prediction.',
  'explore.chartHistogram': 'Histogram of {name}',
  'explore.chartBars': 'Bar chart of {name}',
  'explore.hiddenSteps': 'The steps appear once you commit your prediction.',
  'explore.steps': 'Step by step, {name}',
  'explore.step': 'step',
  'explore.atStart': '{label} at start',
};
/** The English catalogue's part for texts of explores. */
export default explore;
