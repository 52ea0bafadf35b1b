// Every answer field the reader draws, by the key the answer field wrapper picks.
import type { FieldTable } from './answer-field';
import { MatrixField } from './matrix-field';
import { OrderField } from './order-field';
import { PlanePositionOnPlane } from './plane-marker';
import { TableField } from './table-field';
import { TYPED_FIELDS } from './typed-fields';

/** The typed fields, the structured ones (matrix, order, table) and the position on a plane. */
export const ANSWER_FIELDS: FieldTable = Object.freeze({
  ...TYPED_FIELDS,
  matrix: MatrixField,
  order: OrderField,
  table: TableField,
  'plane-position': PlanePositionOnPlane,
});
