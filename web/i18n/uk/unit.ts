// Ukrainian names of the kinds of quantity and the words that describe a unit an answer needs.
import type { Catalogue } from '../catalogue';

// Ukrainian has no articles: "a pressure" is the bare name, and the messages
// that take these names are worded so the name stands in the nominative.
const unit: Catalogue = {
  'unit.withSymbol': '{what} ({unit})',
  'unit.an': '{name}',
  'unit.a': '{name}',
  'unit.in': 'величина в {unit}',
  'unit.quantity': 'фізична величина',
  'unit.dimension.length': 'довжина',
  'unit.dimension.mass': 'маса',
  'unit.dimension.time': 'час',
  'unit.dimension.current': 'сила струму',
  'unit.dimension.temperature': 'температура',
  'unit.dimension.amountOfSubstance': 'кількість речовини',
  'unit.dimension.amount': 'кількість',
  'unit.dimension.luminousIntensity': 'сила світла',
  'unit.dimension.angle': 'кут',
  'unit.dimension.area': 'площа',
  'unit.dimension.volume': 'об’єм',
  'unit.dimension.speed': 'швидкість',
  'unit.dimension.velocity': 'швидкість (вектор)',
  'unit.dimension.acceleration': 'прискорення',
  'unit.dimension.frequency': 'частота',
  'unit.dimension.force': 'сила',
  'unit.dimension.energy': 'енергія',
  'unit.dimension.power': 'потужність',
  'unit.dimension.pressure': 'тиск',
  'unit.dimension.momentum': 'імпульс',
  'unit.dimension.density': 'густина',
  'unit.dimension.charge': 'заряд',
  'unit.dimension.voltage': 'напруга',
  'unit.dimension.resistance': 'опір',
  'unit.dimension.capacitance': 'електроємність',
  'unit.dimension.magneticField': 'магнітна індукція',
  'unit.dimension.concentration': 'концентрація',
  'unit.dimension.molarMass': 'молярна маса',
};
/** The Ukrainian catalogue's part for names of the kinds of quantity and the words that describe a unit an answer needs. */
export default unit;
