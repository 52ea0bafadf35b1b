// Russian texts of explores.
import type { Catalogue } from '../catalogue';

const explore: Catalogue = {
  'explore.tag': 'Исследование',
  'explore.controls': 'Управление',
  'explore.locked': 'Зафиксируйте прогноз, чтобы открыть управление.',
  'explore.reset': 'В начало',
  'explore.resetDone': '{figure}: всё вернулось к началу.',
  'explore.theFigure': 'Рисунок',
  'explore.readouts': 'Показания',
  'explore.valueOf': '{name}, значение',
  'explore.value': 'значение',
  'explore.vector': 'вектор {name}',
  'explore.component': '{name}, компонента {component}',
  'explore.componentN': 'компонента {n}',
  'explore.equals': 'равно',
  'explore.noValue': 'нет значения',
  'explore.problem': 'В книге ошибка в этом интерактиве, поэтому исследовать его пока нельзя.',
  'explore.hiddenCurves': 'Кривые появятся, как только вы зафиксируете прогноз.',
  'explore.hiddenItems': 'Часть рисунка появится, как только вы зафиксируете прогноз.',
  'explore.hiddenBars': 'Столбцы появятся, как только вы зафиксируете прогноз.',
  'explore.chartHistogram': 'Гистограмма {name}',
  'explore.chartBars': 'Столбчатая диаграмма {name}',
  'explore.hiddenSteps': 'Шаги появятся, как только вы зафиксируете прогноз.',
  'explore.steps': 'Шаг за шагом, {name}',
  'explore.step': 'шаг',
  'explore.atStart': '{label} в начале',
};
/** The Russian catalogue's part for texts of explores. */
export default explore;
