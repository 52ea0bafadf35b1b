// Russian texts of the charts that code cells draw.
import type { Catalogue } from '../catalogue';

const cellChart: Catalogue = {
  'cellChart.titled': 'Диаграмма: {title}.',
  'cellChart.untitled': 'Диаграмма.',
  'cellChart.series': 'Ряд {n}',
  'cellChart.bars': 'столбцы {list}{more}.',
  'cellChart.andMore': ' и ещё {n}',
  'cellChart.noPoints': 'точек нет.',
  'cellChart.points': '{points}, {x} от {x0} до {x1}, {y} от {y0} до {y1}.',
  'cellChart.pointCount': { one: '{n} точка', few: '{n} точки', many: '{n} точек', other: '{n} точки' },
  'cellChart.line': 'Линия: {y} {shape}.',
  'cellChart.namedLine': '{name}: {y} {shape}.',
  'cellChart.figure': 'Диаграмма {n} в выводе',
};
/** The Russian catalogue's part for the charts of code cells. */
export default cellChart;
