// Russian texts of number fields and the other answer fields' labels.
import type { Catalogue } from '../catalogue';

const field: Catalogue = {
  'field.decimalComma': 'В этой книге десятичные дроби пишутся с запятой.',
  'field.decimalPoint': 'В этой книге десятичные дроби пишутся с точкой.',
  'field.inUnits': ' (в {units})',
  'field.readsAs': 'Читается как',
  'field.beforeEdit': ' (до вашей правки)',
  'field.anExpression': 'выражение',
  'field.aNumber': 'число',
  'field.aNumberOrValue': 'число или точное значение',
  'field.aNumberOrCalculation': 'число или вычисление',
  'field.point': 'точка',
  'field.direction': 'направление',
  'field.vector': 'вектор',
  'field.perComponent': ' ({what}, по одной компоненте в каждом поле)',
  'field.componentN': 'компонента {n}',
  'field.ofComponent': '{label}, {name}',
  'field.separateFields': 'Отдельные поля',
  'field.oneField': 'Одно поле',
  'field.useAlphabet': 'используйте {alphabet}',
  'field.caseCounts': 'заглавные и строчные буквы различаются',
  'field.yourAnswer': 'ваш ответ',
  'field.fractionHow': 'Введите числитель, косую черту (/), затем знаменатель.',
  'field.noMixed': 'Смешанные числа здесь не нужны.',
  'field.mixedHow': 'Для смешанного числа сначала введите целую часть и пробел.',
  'field.aFraction': 'дробь',
  'field.chooseAll': ' (выберите все подходящие)',
  'field.planeToPlace': '{label}: плоскость, на которую нужно поставить метку',
  'field.marker': '{label}, метка',
  'field.coordinate': '{label}, координата {axis}',
  'field.contour': 'Карта изолиний {name}',
  'field.heatmap': 'Тепловая карта {name}, темнее там, где {name} больше,',
  'field.noValue': '{what}: {name} не имеет значения нигде на плоскости.',
  'field.extent':
    '{what} по {x} и {y}: {name} меньше всего, {min}, около {minAt}, и больше всего, {max}, около {maxAt}',
  'field.levels': 'изолинии на уровнях {levels}',
  'field.levelCount': '{levels} (уровней: {n})',
  'field.partNoValue': '{name} не имеет значения на части плоскости',
};
/** The Russian catalogue's part for texts of number fields. */
export default field;
