// Ukrainian texts a level uses in place of the catalogue's, written for the
// age: short sentences, everyday words, and "ти", as a teacher talks to a child.
import type { Catalogue } from '../catalogue';

/** Ukrainian texts for children, in place of the catalogue's where they differ. */
export const child: Catalogue = {
  'answer.tooLarge': 'Це число завелике. Перевір степінь.',
  'answer.noRealValue': 'Ця відповідь не дає числа: {reason}.',
  'answer.noRealValueBare': 'Ця відповідь не дає числа.',
  'input.reason.divisionByZero': 'тут ділення на нуль',
  'answer.needNumber': 'Напиши тут лише одне число.',
  'answer.needVector': 'Напиши {n} числа в дужках, ось так: (x, y).',
  'answer.needVectorLong': 'Напиши {n} числа в дужках, ось так: (x, y, ...).',
  'answer.someComponentsBlank': 'Заповни всі віконця.',
  'answer.vectorFormat': 'Напиши ось так: (x, y).',
  'answer.vectorFormatLong': 'Напиши ось так: (x, y, ...).',
  'answer.sign.number': 'Твоя відповідь має бути з плюсом чи з мінусом? Перевір знак.',
  'answer.sign.vector': 'Перевір знаки плюс і мінус.',
  'answer.magnitude': 'Твоя відповідь набагато більша або менша, ніж треба. Перевір, де стоїть кома.',
  'answer.precisionDigits': {
    one: 'Дуже близько! Залиш щонайменше {n} значущу цифру й округлюй лише в самому кінці.',
    few: 'Дуже близько! Залиш щонайменше {n} значущі цифри й округлюй лише в самому кінці.',
    many: 'Дуже близько! Залиш щонайменше {n} значущих цифр і округлюй лише в самому кінці.',
    other: 'Дуже близько! Залиш щонайменше {n} значущої цифри й округлюй лише в самому кінці.',
  },
  'answer.precisionWithin':
    'Дуже близько! Відповідь має відрізнятися від точної не більше ніж на {amount}. Залиш більше цифр і округлюй лише в самому кінці.',
  'answer.swappedComponents': 'Числа правильні, але стоять не в тому порядку.',
  'answer.wrongValue.vector': 'Ще ні. Перевір кожне число.',
  'answer.wrongValue.point': 'Ще ні. Перевір кожну координату.',
  'input.unexpectedCharacter': 'Знак «{char}» тут писати не можна.',
  'input.tooDeep': 'Це задовго, або тут забагато дужок одна в одній (понад {max}).',
  'input.expected': 'Бракує «{token}» {context}, перед {found}.',
  'input.expectedValue': 'Перед {found} бракує числа.',
  'input.endsEarly': 'У кінці чогось бракує.',
  'input.equals': 'Знак «=» писати не треба.',
  'input.fix.equals': 'Напиши лише відповідь.',
  'input.conditionComparison': 'Знаки на кшталт «{op}» у відповіді не пишуть.',
  'input.missingOperator': 'Постав знак дії між «{a}» і «{b}».',
  'input.fix.timesOrPower': 'Напиши {a} * {b}, щоб помножити, або {a}^{b} для степеня.',
  'input.commaOutside': 'Числа, розділені комами, пиши в дужках.',
  'input.fix.vectorAB': 'Ось так: (a, b).',
  'exercise.retrySaid': 'Спробуй ще раз, з пам’яті. Розв’язання сховане нижче.',
  'exercise.revealedSaid': 'Розв’язання — нижче. Ця спроба не зарахується.',
  'exercise.revealedSaidReview': 'Розв’язання — нижче.',
  'exercise.check': 'Перевірити',
  'exercise.showSolution': 'Покажи, як розв’язати',
  'exercise.workedOnRequest': 'Як це розв’язати (показане на твоє прохання)',
  'exercise.compare': 'Порівняй свої записи з розв’язанням нижче.',
  'exercise.revealTitle': 'Подивитися, як це розв’язати?',
  'exercise.revealConfirm': 'Покажи, як розв’язати',
  'solution.label': 'Як це розв’язати',
  'field.readsAs': 'Ми читаємо це як',
  'field.decimalPoint': 'У цій книзі десяткові дроби пишуть із крапкою, ось так: 2.5.',
  'field.decimalComma': 'У цій книзі десяткові дроби пишуть із комою, ось так: 2,5.',
  'predict.commit': 'Я думаю, що так!',
  'explore.hiddenCurves': 'Спершу вгадай, і тоді з’являться лінії.',
  'explore.hiddenItems': 'Спершу вгадай, і тоді з’явиться решта малюнка.',
  'explore.hiddenBars': 'Спершу вгадай, і тоді з’являться стовпчики.',
  'explore.hiddenSteps': 'Спершу вгадай, і тоді з’являться кроки.',
  'explore.problem': 'У цій частині книжки щось не так, тому спробувати її поки не можна.',
  'predict.before': 'Спершу вгадай',
  'predict.after': 'Твоя здогадка',
  'predict.youPredicted': 'Твоя здогадка',
  'predict.trueResult': 'Відповідь',
  'predict.compare.broken':
    'Цю здогадку не вдалося перевірити, бо в книзі помилка. Тепер можна погратися з елементами керування.',
  'predict.compare.exact': 'Твоя здогадка — {mine}, і відповідь — {expected}. Влучно! Тепер спробуй і подивися чому.',
  'predict.compare.within':
    'Твоя здогадка — {mine}, а відповідь — {expected}. Так близько, що це влучання! Тепер спробуй і подивися чому.',
  'predict.compare.offBy':
    'Твоя здогадка — {mine}, а відповідь — {expected}. Різниця — {off}. Тепер спробуй і подивися чому.',
  'predict.compare.numberRight':
    'Твоя здогадка — {mine}, і відповідь — {expected}. Влучно! Тепер спробуй і подивися чому.',
  'predict.compare.numberOff':
    'Твоя здогадка — {mine}, а відповідь — {expected}. Різниця — {off}. Тепер спробуй і подивися чому.',
  'predict.compare.numberMiss': 'Твоя здогадка — {mine}, а відповідь — {expected}. Тепер спробуй і подивися чому.',
  'predict.compare.choiceRight': 'Твоя здогадка — {mine}, і так і є. Влучно! Тепер спробуй і подивися чому.',
  'predict.compare.choiceMiss': 'Твоя здогадка — {mine}, а відповідь — {expected}. Тепер спробуй і подивися чому.',
  'predict.compare.right': 'Твоя здогадка — {mine}, і відповідь — {expected}. Влучно! Тепер спробуй і подивися чому.',
  'predict.compare.miss': 'Твоя здогадка — {mine}, а відповідь — {expected}. Тепер спробуй і подивися чому.',
};

/** Ukrainian texts for teenagers, in place of the catalogue's where they differ. */
export const teen: Catalogue = {
  'predict.commit': 'Фіксую',
};
