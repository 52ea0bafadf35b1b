// Texts of the order answer field.
import type { Catalogue } from '../catalogue';

const order: Catalogue = {
  'order.putInOrder': ' (put the items in order)',
  'order.help':
    'Drag an item by its handle, or focus the handle and press the up or down arrow key to move it (Home and End move it to the ends){indent}{leave}. Or use the buttons beside it.{notAll}',
  'order.helpIndent': '; the right and left arrow keys indent it',
  'order.helpLeave': '; Delete leaves it out',
  'order.helpNotAll': ' Some items do not belong: leave them out.',
  'order.draggable': 'draggable item',
  'order.item': '{label}, place {k} of {n}{indented}',
  'order.indentedN': ', indented {n}',
  'order.moveUp': 'Move up: {label}',
  'order.moveDown': 'Move down: {label}',
  'order.outdent': 'Outdent: {label}',
  'order.indent': 'Indent: {label}',
  'order.leaveOut': 'Leave out',
  'order.leaveOutLabel': 'Leave out: {label}',
  'order.leftOut': 'Left out',
  'order.nothingLeft': 'Nothing left out yet.',
  'order.putBack': 'Put back',
  'order.putBackLabel': 'Put back: {label}',
  'order.movedTo': '{name}: moved to place {k} of {n}.',
  'order.indented': { one: '{name}: indented {n} step.', other: '{name}: indented {n} steps.' },
  'order.leftOutSaid': '{name}: left out.',
  'order.putBackSaid': '{name}: put back, at place {k} of {n}.',
};
/** The English catalogue's part for texts of the order answer field. */
export default order;
