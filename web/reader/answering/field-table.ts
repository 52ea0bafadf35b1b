// Every answer field the reader draws, by the key the answer field wrapper picks.
import type { FieldTable } from './answer-field';
import { FigurePositionField, FigureToggleField } from './figure-fields';
import { MatrixField } from './matrix-field';
import { OrderField } from './order-field';
import { PlanePositionOnPlane } from './plane-marker';
import { TableField } from './table-field';
import { TYPED_FIELDS } from './typed-fields';

/** The typed fields, the structured ones (matrix, order, table), the position on a plane and the answers on a figure. */
export const ANSWER_FIELDS: FieldTable = Object.freeze({
  ...TYPED_FIELDS,
  matrix: MatrixField,
  order: OrderField,
  table: TableField,
  'plane-position': PlanePositionOnPlane,
  'figure-position': FigurePositionField,
  'figure-toggle': FigureToggleField,
});
