// A code cell's prediction stands in the book's block index as an explore of its own,
// so that committing it goes through the same path as an explore's prediction.
import type { ContentNode } from '../package/content';

/** Marks an explore that was made from a code cell's prediction (its label in author messages differs). */
export const CELL_PREDICTION = 'cellPrediction';

/** The explore made from one prediction of a code cell: no parameters, no model, a plain plane. */
export function cellPredictionExplore(prediction: ContentNode): ContentNode {
  const explore: ContentNode = {
    type: 'fenn:explore',
    id: typeof prediction.id === 'string' ? prediction.id : '',
    params: [],
    model: [],
    view: { kind: 'plane', x: { lo: { value: -1 }, hi: { value: 1 } }, y: { lo: { value: -1 }, hi: { value: 1 } } },
    show: [],
    readout: [],
    print: {},
    predict: prediction,
    children: [],
    [CELL_PREDICTION]: true,
  };
  if (prediction.position) explore.position = prediction.position;
  return explore;
}

/** Whether an explore was made from a code cell's prediction. */
export function isCellPrediction(explore: ContentNode): boolean {
  return explore[CELL_PREDICTION] === true;
}
