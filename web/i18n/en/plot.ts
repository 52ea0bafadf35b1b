// Texts of the function plot.
import type { Catalogue } from '../catalogue';

const plot: Catalogue = {
  'plot.label': 'Plot of {y} against {x}',
  'plot.help':
    'Arrow keys move the marker along the curve. Hold Shift to move 10 times farther. Home resets it, End moves it to the end.',
  'plot.against': ' against ',
};
/** The English catalogue's part for texts of the function plot. */
export default plot;
