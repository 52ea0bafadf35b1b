// Ukrainian texts of explore histograms and bar charts.
import type { Catalogue } from '../catalogue';

const chart: Catalogue = {
  'chart.count': 'кількість',
  'chart.share': 'частка',
  'chart.density': 'густина',
  'chart.onHistogram': '{name} на гістограмі',
  'chart.onChart': '{name} на діаграмі',
  'chart.draggableMarker': 'позначка, яку можна перетягнути',
  'chart.histogram': 'Гістограма {name}: {values} у {bins} для {x} від {lo} до {hi}',
  'chart.values': { one: '{n} значення', few: '{n} значення', many: '{n} значень', other: '{n} значення' },
  'chart.bins': { one: '{n} інтервалі', few: '{n} інтервалах', many: '{n} інтервалах', other: '{n} інтервалу' },
  'chart.tallest': 'найвищий стовпчик ({scale} {value}) — від {lo} до {hi}',
  'chart.counts': 'кількості зліва направо: {list}',
  'chart.shares': 'частки зліва направо: {list}',
  'chart.densities': 'густини зліва направо: {list}',
  'chart.outside': {
    one: '{n} значення лежить поза проміжком',
    few: '{n} значення лежать поза проміжком',
    many: '{n} значень лежать поза проміжком',
    other: '{n} значення лежить поза проміжком',
  },
  'chart.barsEmpty': 'Стовпчикова діаграма {name} без стовпчиків.',
  'chart.bars': 'Стовпчикова діаграма {name}: {bars}{more}; найвищий — {label} ({value}).',
  'chart.andMore': ' і ще {n}',
  'chart.curveOver': 'над стовпчиками проведено криву {label}',
  'chart.curveNoValue': 'крива {label} тут не має значення',
  'chart.markerLine': 'лінія позначає {label} = {x}{shade}',
  'chart.shadeLeft': ', стовпчики ліворуч від неї зафарбовано',
  'chart.shadeRight': ', стовпчики праворуч від неї зафарбовано',
  'chart.shadeBoth': ', стовпчики за межами {lo} і {hi} зафарбовано',
};
/** The Ukrainian catalogue's part for explore histograms and bar charts. */
export default chart;
