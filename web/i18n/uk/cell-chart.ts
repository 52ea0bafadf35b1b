// Ukrainian texts of the charts that code cells draw.
import type { Catalogue } from '../catalogue';

const cellChart: Catalogue = {
  'cellChart.titled': 'Діаграма: {title}.',
  'cellChart.untitled': 'Діаграма.',
  'cellChart.series': 'Ряд {n}',
  'cellChart.bars': 'стовпчики {list}{more}.',
  'cellChart.andMore': ' і ще {n}',
  'cellChart.noPoints': 'точок немає.',
  'cellChart.points': '{points}, {x} від {x0} до {x1}, {y} від {y0} до {y1}.',
  'cellChart.pointCount': { one: '{n} точка', few: '{n} точки', many: '{n} точок', other: '{n} точки' },
  'cellChart.line': 'Лінія: {y} {shape}.',
  'cellChart.namedLine': '{name}: {y} {shape}.',
  'cellChart.figure': 'Діаграма {n} у виводі',
};
/** The Ukrainian catalogue's part for the charts of code cells. */
export default cellChart;
