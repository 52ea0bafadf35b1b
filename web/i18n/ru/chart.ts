// Russian texts of explore histograms and bar charts.
import type { Catalogue } from '../catalogue';

const chart: Catalogue = {
  'chart.count': 'количество',
  'chart.share': 'доля',
  'chart.density': 'плотность',
  'chart.onHistogram': '{name} на гистограмме',
  'chart.onChart': '{name} на диаграмме',
  'chart.draggableMarker': 'перетаскиваемая отметка',
  'chart.histogram': 'Гистограмма {name}: {values} в {bins} для {x} от {lo} до {hi}',
  'chart.values': { one: '{n} значение', few: '{n} значения', many: '{n} значений', other: '{n} значения' },
  'chart.bins': { one: '{n} интервале', few: '{n} интервалах', many: '{n} интервалах', other: '{n} интервала' },
  'chart.tallest': 'самый высокий столбец ({scale} {value}) — от {lo} до {hi}',
  'chart.counts': 'количества слева направо: {list}',
  'chart.shares': 'доли слева направо: {list}',
  'chart.densities': 'плотности слева направо: {list}',
  'chart.outside': {
    one: '{n} значение лежит вне промежутка',
    few: '{n} значения лежат вне промежутка',
    many: '{n} значений лежат вне промежутка',
    other: '{n} значения лежит вне промежутка',
  },
  'chart.barsEmpty': 'Столбчатая диаграмма {name} без столбцов.',
  'chart.bars': 'Столбчатая диаграмма {name}: {bars}{more}; самый высокий — {label} ({value}).',
  'chart.andMore': ' и ещё {n}',
  'chart.curveOver': 'над столбцами проведена кривая {label}',
  'chart.curveNoValue': 'у кривой {label} здесь нет значения',
  'chart.markerLine': 'линия отмечает {label} = {x}{shade}',
  'chart.shadeLeft': ', столбцы слева от неё закрашены',
  'chart.shadeRight': ', столбцы справа от неё закрашены',
  'chart.shadeBoth': ', столбцы за пределами {lo} и {hi} закрашены',
};
/** The Russian catalogue's part for explore histograms and bar charts. */
export default chart;
