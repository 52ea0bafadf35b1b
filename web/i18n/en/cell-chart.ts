// Texts of the charts that code cells draw: the series' fallback names and the spoken description.
import type { Catalogue } from '../catalogue';

const cellChart: Catalogue = {
  'cellChart.titled': 'Chart: {title}.',
  'cellChart.untitled': 'Chart.',
  'cellChart.series': 'Series {n}',
  'cellChart.bars': 'bars {list}{more}.',
  'cellChart.andMore': ', and {n} more',
  'cellChart.noPoints': 'no points.',
  'cellChart.points': '{points}, {x} from {x0} to {x1}, {y} from {y0} to {y1}.',
  'cellChart.pointCount': { one: '{n} point', other: '{n} points' },
  'cellChart.line': 'The line: {y} {shape}.',
  'cellChart.namedLine': '{name}: {y} {shape}.',
  'cellChart.figure': 'Chart {n} of the output',
};
/** The English catalogue's part for the charts of code cells. */
export default cellChart;
