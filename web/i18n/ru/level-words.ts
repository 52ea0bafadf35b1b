// Russian texts that a level uses in place of the catalogue's, written for the
// age: short sentences, everyday words and the familiar "ты". Young children
// read the child texts (Russian has no texts of its own for them).
import type { Catalogue } from '../catalogue';

/** Russian texts for children, in place of the catalogue's where they differ. */
export const child: Catalogue = {
  'plane.help': 'Двигай точку стрелками. С Shift она шагает дальше. Home ставит её на место.',
  'plot.help': 'Двигай отметку по кривой стрелками. С Shift она шагает дальше. Home ставит её на место, End — в конец.',
  'predict.commit': 'Вот моя догадка!',
  'explore.hiddenCurves': 'Сначала угадай, и тогда появятся линии.',
  'explore.hiddenItems': 'Сначала угадай, и тогда появится остальная часть рисунка.',
  'explore.hiddenBars': 'Сначала угадай, и тогда появятся столбики.',
  'explore.hiddenSteps': 'Сначала угадай, и тогда появятся шаги.',
  'explore.problem': 'В этой части книги что-то не так, поэтому попробовать её пока нельзя.',
  'predict.before': 'Сначала угадай',
  'predict.after': 'Твоя догадка',
  'predict.youPredicted': 'Твоя догадка',
  'predict.trueResult': 'Ответ',
  'answer.tooLarge': 'Это число слишком большое. Посмотри на степень.',
  'answer.noRealValue': 'У этого ответа нет значения: {reason}.',
  'answer.noRealValueBare': 'У этого ответа нет значения.',
  'input.reason.divisionByZero': 'здесь делят на ноль',
  'answer.needNumber': 'Здесь нужно одно число.',
  'answer.needVector': {
    one: 'Напиши {n} число в скобках через запятую, вот так: (x, y).',
    few: 'Напиши {n} числа в скобках через запятую, вот так: (x, y).',
    many: 'Напиши {n} чисел в скобках через запятую, вот так: (x, y).',
    other: 'Напиши {n} числа в скобках через запятую, вот так: (x, y).',
  },
  'answer.needVectorLong': {
    one: 'Напиши {n} число в скобках через запятую, вот так: (x, y, ...).',
    few: 'Напиши {n} числа в скобках через запятую, вот так: (x, y, ...).',
    many: 'Напиши {n} чисел в скобках через запятую, вот так: (x, y, ...).',
    other: 'Напиши {n} числа в скобках через запятую, вот так: (x, y, ...).',
  },
  'answer.someComponentsBlank': 'Заполни все окошки.',
  'answer.vectorFormat': 'Напиши числа в скобках через запятую: (x, y).',
  'answer.vectorFormatLong': 'Напиши числа в скобках через запятую: (x, y, ...).',
  'answer.sign.number': 'Посмотри на знак: плюс или минус?',
  'answer.sign.vector': 'Посмотри на знаки чисел: плюс или минус?',
  'answer.magnitude': 'Число не того размера. Может быть, лишний ноль или не хватает нуля?',
  'answer.precisionDigits': {
    one: 'Почти! Нужно точнее: напиши хотя бы {n} цифру и округляй только в самом конце.',
    few: 'Почти! Нужно точнее: напиши хотя бы {n} цифры и округляй только в самом конце.',
    many: 'Почти! Нужно точнее: напиши хотя бы {n} цифр и округляй только в самом конце.',
    other: 'Почти! Нужно точнее: напиши хотя бы {n} цифры и округляй только в самом конце.',
  },
  'answer.precisionWithin': 'Почти! Нужно точнее: ошибка может быть не больше {amount}. Округляй только в самом конце.',
  'answer.swappedComponents': 'Числа перепутаны местами. Проверь, какое идёт первым.',
  'answer.wrongValue.vector': 'Пока не так. Проверь каждое число.',
  'answer.wrongValue.point': 'Пока не так. Проверь каждую координату.',
  'input.unexpectedCharacter': 'Знак «{char}» здесь не подходит.',
  'input.tooDeep': 'Это слишком длинно, или больше {max} скобок вложены друг в друга.',
  'input.expected': 'Не хватает «{token}» {context}, перед {found}.',
  'input.expectedValue': 'Перед {found} не хватает числа.',
  'input.endsEarly': 'В конце чего-то не хватает.',
  'input.equals': 'Знак «=» писать не нужно.',
  'input.fix.equals': 'Напиши только ответ.',
  'input.conditionComparison': 'Знаки вроде «{op}» в ответе не пишут.',
  'input.missingOperator': 'Поставь знак между «{a}» и «{b}».',
  'input.fix.timesOrPower': 'Напиши {a} * {b}, чтобы умножить, или {a}^{b} для степени.',
  'input.commaOutside': 'Если числа идут через запятую, поставь их в скобки.',
  'input.fix.vectorAB': 'Вот так: (a, b).',
  'predict.compare.broken': 'Эту догадку не получилось проверить: в книге ошибка. Теперь можно пробовать.',
  'predict.compare.exact': 'Твоя догадка — {mine}, а ответ — {expected}. В точку! Теперь попробуй и посмотри почему.',
  'predict.compare.within':
    'Твоя догадка — {mine}, а ответ — {expected}. Очень близко — получилось! Теперь попробуй и посмотри почему.',
  'predict.compare.offBy':
    'Твоя догадка — {mine}, а ответ — {expected}. Разница — {off}. Теперь попробуй и посмотри почему.',
  'predict.compare.numberRight':
    'Твоя догадка — {mine}, а ответ — {expected}. Получилось! Теперь попробуй и посмотри почему.',
  'predict.compare.numberOff':
    'Твоя догадка — {mine}, а ответ — {expected}. Разница — {off}. Теперь попробуй и посмотри почему.',
  'predict.compare.numberMiss': 'Твоя догадка — {mine}, а ответ — {expected}. Теперь попробуй и посмотри почему.',
  'predict.compare.choiceRight': 'Твоя догадка — {mine}, и так и есть. Получилось! Теперь попробуй и посмотри почему.',
  'predict.compare.choiceMiss': 'Твоя догадка — {mine}, а ответ — {expected}. Теперь попробуй и посмотри почему.',
  'predict.compare.right':
    'Твоя догадка — {mine}, а ответ — {expected}. Получилось! Теперь попробуй и посмотри почему.',
  'predict.compare.miss': 'Твоя догадка — {mine}, а ответ — {expected}. Теперь попробуй и посмотри почему.',
  'exercise.retrySaid': 'Ответь ещё раз, не подглядывая. Решение спрятано ниже.',
  'exercise.revealedSaid': 'Решение — ниже. Эта попытка не засчитается.',
  'exercise.revealedSaidReview': 'Решение — ниже.',
  'exercise.check': 'Проверить',
  'exercise.showSolution': 'Показать решение',
  'exercise.workedOnRequest': 'Решение (показано по твоей просьбе)',
  'exercise.compare': 'Сравни своё решение с решением ниже.',
  'exercise.revealTitle': 'Показать решение?',
  'exercise.revealConfirm': 'Да, показать',
  'solution.label': 'Решение',
  'field.readsAs': 'Здесь написано',
  'field.decimalPoint': 'В этой книге дробные числа пишут с точкой: 2.5.',
  'field.decimalComma': 'В этой книге дробные числа пишут с запятой: 2,5.',
};

/** Russian texts for teenagers, in place of the catalogue's where they differ. */
export const teen: Catalogue = {
  'predict.commit': 'Фиксирую',
};
