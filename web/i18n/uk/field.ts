// Ukrainian texts of answer fields.
import type { Catalogue } from '../catalogue';

const field: Catalogue = {
  'field.decimalComma': 'У цій книзі десяткові дроби пишуть із комою.',
  'field.decimalPoint': 'У цій книзі десяткові дроби пишуть із крапкою.',
  'field.inUnits': ' (одиниці: {units})',
  'field.readsAs': 'Читається як',
  'field.beforeEdit': ' (до вашої зміни)',
  'field.anExpression': 'вираз',
  'field.aNumber': 'число',
  'field.aNumberOrValue': 'число або точне значення',
  'field.aNumberOrCalculation': 'число або обчислення',
  'field.point': 'точка',
  'field.direction': 'напрямок',
  'field.vector': 'вектор',
  'field.perComponent': ' ({what}, по одній компоненті в полі)',
  'field.componentN': 'компонента {n}',
  'field.ofComponent': '{label}, {name}',
  'field.separateFields': 'Окремі поля',
  'field.oneField': 'Одне поле',
  'field.useAlphabet': 'використовуйте {alphabet}',
  'field.caseCounts': 'великі й малі літери розрізняються',
  'field.yourAnswer': 'ваша відповідь',
  'field.fractionHow': 'Введіть чисельник, скісну риску (/), а потім знаменник.',
  'field.noMixed': 'Мішані числа тут не приймаються.',
  'field.mixedHow': 'Для мішаного числа спершу введіть цілу частину й пропуск.',
  'field.aFraction': 'дріб',
  'field.chooseAll': ' (виберіть усі, що підходять)',
  'field.planeToPlace': '{label}: площина, на яку треба поставити позначку',
  'field.marker': '{label}, позначка',
  'field.coordinate': '{label}, координата {axis}',
  'field.contour': 'Карта ізоліній {name}',
  'field.heatmap': 'Теплова карта {name}, темніша там, де {name} більше,',
  'field.noValue': '{what}: {name} не має значення ніде на площині.',
  'field.extent': '{what} за {x} і {y}: {name} найменше, {min}, біля {minAt}, і найбільше, {max}, біля {maxAt}',
  'field.levels': 'ізолінії на рівнях {levels}',
  'field.levelCount': '{levels} (рівнів: {n})',
  'field.partNoValue': '{name} не має значення на частині площини',
};
/** The Ukrainian catalogue's part for texts of answer fields. */
export default field;

/** The field texts that address the learner as "ти". */
export const informal: Catalogue = {
  'field.beforeEdit': ' (до твоєї зміни)',
  'field.useAlphabet': 'використовуй {alphabet}',
  'field.yourAnswer': 'твоя відповідь',
  'field.fractionHow': 'Введи чисельник, скісну риску (/), а потім знаменник.',
  'field.mixedHow': 'Для мішаного числа спершу введи цілу частину й пропуск.',
  'field.chooseAll': ' (вибери усі, що підходять)',
  'field.placeMarker': '{label}: постав позначку',
  'field.shadeCells': '{label}: зафарбуй клітинки',
  'field.colourRegions': '{label}: розфарбуй області',
  'field.shadeCellsHelp':
    'Клацни клітинку або натисни на ній пробіл, щоб зафарбувати чи очистити її. Стрілки переходять між клітинками.',
  'field.colourRegionsHelp':
    'Клацни область або натисни на ній пробіл, щоб змінити її колір (0 — без кольору, найбільше {colours}); цифри задають колір одразу.',
};
