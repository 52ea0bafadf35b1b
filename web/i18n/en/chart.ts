// Texts of explore histograms and bar charts.
import type { Catalogue } from '../catalogue';

const chart: Catalogue = {
  'chart.count': 'count',
  'chart.share': 'share',
  'chart.density': 'density',
  'chart.onHistogram': '{name} on the histogram',
  'chart.onChart': '{name} on the chart',
  'chart.draggableMarker': 'draggable marker',
  'chart.histogram': 'A histogram of {name}: {values} in {bins} of {x} from {lo} to {hi}',
  'chart.values': { one: '{n} value', other: '{n} values' },
  'chart.bins': { one: '{n} bin', other: '{n} bins' },
  'chart.tallest': 'the tallest bar, {scale} {value}, is from {lo} to {hi}',
  'chart.counts': 'counts from left to right: {list}',
  'chart.shares': 'shares from left to right: {list}',
  'chart.densities': 'densities from left to right: {list}',
  'chart.outside': { one: '{n} value falls outside the range', other: '{n} values fall outside the range' },
  'chart.barsEmpty': 'A bar chart of {name} with no bars.',
  'chart.bars': 'A bar chart of {name}: {bars}{more}; the tallest is {label} ({value}).',
  'chart.andMore': ', and {n} more',
  'chart.curveOver': 'the curve {label} is drawn over the bars',
  'chart.curveNoValue': 'the curve {label} has no value here',
  'chart.markerLine': 'a line marks {label} = {x}{shade}',
  'chart.shadeLeft': ', the bars left of it shaded',
  'chart.shadeRight': ', the bars right of it shaded',
  'chart.shadeBoth': ', the bars beyond {lo} and {hi} shaded',
};
/** The English catalogue's part for explore histograms and bar charts. */
export default chart;
