// Ukrainian texts of explores.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Дослідження',
  'explore.controls': 'Керування',
  'explore.locked': 'Зафіксуйте свій прогноз, щоб розблокувати керування.',
  'explore.reset': 'На початок',
  'explore.resetDone': '{figure}: усе повернулося на початок.',
  'explore.theFigure': 'Рисунок',
  'explore.readouts': 'Показники',
  'explore.valueOf': '{name}, значення',
  'explore.value': 'значення',
  'explore.vector': 'вектор {name}',
  'explore.component': '{name}, компонента {component}',
  'explore.componentN': 'компонента {n}',
  'explore.equals': 'дорівнює',
  'explore.noValue': 'немає значення',
  'explore.problem': 'У цьому інтерактиві є помилка в книзі, тому досліджувати його поки не можна.',
  'explore.hiddenCurves': 'Криві з’являться, щойно ви зафіксуєте свій прогноз.',
  'explore.hiddenItems': 'Частина рисунка з’явиться, щойно ви зафіксуєте свій прогноз.',
  'explore.hiddenBars': 'Стовпчики з’являться, щойно ви зафіксуєте свій прогноз.',
  'explore.chartHistogram': 'Гістограма {name}',
  'explore.chartBars': 'Стовпчикова діаграма {name}',
  'explore.hiddenSteps': 'Кроки з’являться, щойно ви зафіксуєте свій прогноз.',
  'explore.steps': 'Крок за кроком, {name}',
  'explore.step': 'крок',
  'explore.atStart': '{label} на початку',
};
/** The Ukrainian catalogue's part for texts of explores. */
export default explore;

/** The explore texts that address the learner as "ти". */
export const informal: Catalogue = {
  'explore.locked': 'Зафіксуй свій прогноз, щоб розблокувати керування.',
  'explore.hiddenCurves': 'Криві з’являться, щойно ти зафіксуєш свій прогноз.',
  'explore.hiddenItems': 'Частина рисунка з’явиться, щойно ти зафіксуєш свій прогноз.',
  'explore.hiddenBars': 'Стовпчики з’являться, щойно ти зафіксуєш свій прогноз.',
  'explore.hiddenSteps': 'Кроки з’являться, щойно ти зафіксуєш свій прогноз.',
};
