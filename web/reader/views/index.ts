// The answer views (number line, tape, grid, map) as figure models.
export * from './figure-model';
export { buildLinesFigure, firstViewProblem, positionSize } from './lines-figure';
export type { AnswerView, BuiltFigure, FigureOptions, PositionSize } from './lines-figure';
export type { LineView } from './line-view';
export type { TapeView } from './tape-view';
export type { GridView } from './grid-view';
export type { MapView } from './map-view';
export { mapNeighbours, mapRegions } from './map-view';
