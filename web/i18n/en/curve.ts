// Texts of the spoken descriptions of curves.
import type { Catalogue } from '../catalogue';

const curve: Catalogue = {
  'curve.noValue': 'has no value in this range',
  'curve.staysAbove': 'stays above the top of the plot from {from} to {to}',
  'curve.staysOutside': 'stays outside of the plot from {from} to {to}',
  'curve.oneBreak': ', with a break where it has no value',
  'curve.breaks': {
    one: ', with {n} break where it has no value',
    other: ', with {n} breaks where it has no value',
  },
  'curve.afterBreak': 'after a break where it has no value, ',
  'curve.then': 'then ',
  'curve.comesInTop': 'comes in from the top of the plot near {x} and ',
  'curve.comesInBottom': 'comes in from the bottom of the plot near {x} and ',
  'curve.goesOffTop': ', then goes off the top of the plot near {x}',
  'curve.goesOffBottom': ', then goes off the bottom of the plot near {x}',
  'curve.at': '{y} at {x}',
  'curve.onlyAt': 'has a value only at {x}: {y}',
  'curve.staysAt': 'stays at {y} from {from} to {to}',
  'curve.staysNear': 'stays near {y} from {from} to {to}',
  'curve.rises': 'rises from {from} to {to}',
  'curve.falls': 'falls from {from} to {to}',
  'curve.risesFrom': 'rises from {from}',
  'curve.fallsFrom': 'falls from {from}',
  'curve.toMaximum': ' to a maximum of {at}',
  'curve.toMinimum': ' to a minimum of {at}',
  'curve.thenToMaximum': ', then to a maximum of {at}',
  'curve.thenToMinimum': ', then to a minimum of {at}',
  'curve.thenRises': ', then rises to {to}',
  'curve.thenFalls': ', then falls to {to}',
  'curve.wiggles': {
    one: 'goes from {from} to {to}, turning {n} time; lowest {low}, highest {high}',
    other: 'goes from {from} to {to}, turning {n} times; lowest {low}, highest {high}',
  },
  'curve.equationNone': 'no curve in this window: the two sides are never equal here',
  'curve.equationClosed': 'a closed curve, x from {x0} to {x1}, y from {y0} to {y1}',
  'curve.equationOpen': 'a curve, x from {x0} to {x1}, y from {y0} to {y1}',
  'curve.equationPieces': { one: '{n} piece: {list}', other: '{n} pieces: {list}' },
  'curve.of': 'The curve of {name} {shape}',
  'curve.for': 'For {label}, {name} {shape}',
  'curve.forNow': 'For {label} (now), {name} {shape}',
  'curve.equation': '{name}: {shape}',
};
/** The English catalogue's part for texts of the spoken descriptions of curves. */
export default curve;
