// Texts of the coordinate plane.
import type { Catalogue } from '../catalogue';

const plane: Catalogue = {
  'plane.label': 'Plane, {x} from {xmin} to {xmax}, {y} from {ymin} to {ymax}',
  'plane.help': 'Arrow keys move the point. Hold Shift to move 10 times farther. Home resets it.',
  'plane.expected': 'expected {point}',
};
/** The English catalogue's part for texts of the coordinate plane. */
export default plane;
