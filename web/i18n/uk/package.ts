// Ukrainian texts of what the reader says about a book's package: opening it, its signature, what is new in it.
import type { Catalogue } from '../catalogue';

const pkg: Catalogue = {
  'package.opening': 'Відкривається {name}…',
  'package.yourBook': 'ваша книга',
  'package.selfSigned':
    'Підписано ключем {key}, якому Fennwold не доручали довіряти. Підпис показує, що файли не змінювалися відтоді, як цей ключ їх підписав, але не показує, хто підписав: відкривайте такі книги лише від людей, яким довіряєте.',
  'package.unsignedTitle': 'Ця книга не підписана.',
  'package.unsignedBody':
    'Ніщо не підтверджує, що вона не змінилася після створення. Вона працює як завжди: відкривайте такі книги лише від людей, яким довіряєте.',
  'package.modifiedTitle': 'Цю книгу змінено після створення.',
  'package.modifiedBody':
    'Деякі її файли відрізняються від переліку, складеного під час створення, тож це може бути не те, що написав автор: текст, відповіді чи перевірки можуть відрізнятися. Вона працює як завжди: користуйтеся нею, лише якщо довіряєте її джерелу.',
  'package.badSignatureTitle': 'Підпис цієї книги не проходить перевірку.',
  'package.badSignatureBody':
    'У ній сказано, що її підписано{key}, але підпис не відповідає її файлам, тож після підписання її могли змінити. Вона працює як завжди: користуйтеся нею, лише якщо довіряєте її джерелу.',
  'package.withKey': ' ключем {key}',
  'package.found': 'Що виявив Fennwold',
  'package.more': '…і ще {n}.',
  'package.whatsNew': 'Що нового від версії {version}',
  'package.version': 'Версія {version}:',
  'package.close': 'Закрити',
  'package.capabilities':
    'Деяким частинам цієї книги потрібні можливості, яких у цій версії Fennwold ще немає: {items}. Ці частини можуть не працювати; усе інше працює.',
  'package.quoted': '«{title}»',
  'package.thisBook': 'Ця книга',
  'package.openedFrom': 'Відкрито з файлу {file}.',
  'package.signedWith': 'Підписано ключем {key}{trusted}. Кожен файл такий, яким його підписав власник ключа{who}.',
  'package.trustedKey': ', якому ви довіряєте',
  'package.notWho': '; ключ не вказує, хто це',
  'package.notSigned': 'Не підписано.',
  'package.changed': 'Змінено після створення.',
  'package.signatureFails': 'Підпис не проходить перевірку.',
  'package.refused': 'Fennwold не відкрив «{name}».',
  'package.nothingShown': 'Нічого з нього не було показано чи запущено.',
  'package.details': 'Подробиці',
  'package.drop': 'Відпустіть файл .fenn, щоб відкрити його',
  'package.dropAdd': 'Відпустіть файл .fenn, щоб додати його до бібліотеки',
};
/** The Ukrainian catalogue's part for what the reader says about a book's package: opening it, its signature, what is new in it. */
export default pkg;

/** The package texts that address the learner as "ти". */
export const informal: Catalogue = {
  'package.yourBook': 'твоя книга',
  'package.selfSigned':
    'Підписано ключем {key}, якому Fennwold не доручали довіряти. Підпис показує, що файли не змінювалися відтоді, як цей ключ їх підписав, але не показує, хто підписав: відкривай такі книги лише від людей, яким довіряєш.',
  'package.unsignedBody':
    'Ніщо не підтверджує, що вона не змінилася після створення. Вона працює як завжди: відкривай такі книги лише від людей, яким довіряєш.',
  'package.modifiedBody':
    'Деякі її файли відрізняються від переліку, складеного під час створення, тож це може бути не те, що написав автор: текст, відповіді чи перевірки можуть відрізнятися. Вона працює як завжди: користуйся нею, лише якщо довіряєш її джерелу.',
  'package.badSignatureBody':
    'У ній сказано, що її підписано{key}, але підпис не відповідає її файлам, тож після підписання її могли змінити. Вона працює як завжди: користуйся нею, лише якщо довіряєш її джерелу.',
  'package.trustedKey': ', якому ти довіряєш',
  'package.drop': 'Відпусти файл .fenn, щоб відкрити його',
  'package.dropAdd': 'Відпусти файл .fenn, щоб додати його до бібліотеки',
};
