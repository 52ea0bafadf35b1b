// Ukrainian texts of the package reader: why a book file was not opened.
import type { Catalogue } from '../catalogue';

const refusal: Catalogue = {
  'refusal.unsafePath':
    'У ньому є файл, чия назва вказує за межі книги: це відомий спосіб атакувати програми, що відкривають архіви.',
  'refusal.symlink': 'У ньому є посилання на інше місце на комп’ютері, а в книзі такого ніколи не буває.',
  'refusal.duplicate': 'У ньому є два файли з однаковою назвою, тож незрозуміло, який із них належить книзі.',
  'refusal.tooLarge':
    'Після розпакування він займе значно більше, ніж потрібно будь-якій книзі: так виглядають архіви, створені, щоб переповнити пам’ять комп’ютера.',
  'refusal.unsupported':
    'Його запаковано так, як книги Fennwold ніколи не пакуються (зашифровано, zip64 або незвичне стиснення).',
  'refusal.corrupt': 'Його пошкоджено, або це взагалі не книга .fenn.',
  'refusal.notBook': 'У ньому немає книги, яку Fennwold може прочитати.',
  'refusal.noShowableBook': 'Це безпечний архів, але в ньому немає книги, яку ця версія Fennwold може показати.',
  'refusal.unreadableBook': 'Його не вдалося прочитати як книгу.',
  'refusal.readerMissing':
    'Не вдалося завантажити частину Fennwold, яка читає файли книг. Перезавантажте сторінку й спробуйте ще раз.',
  'refusal.badUrl': 'Адреса книги не є правильною URL-адресою.',
  'refusal.otherSite':
    'За адресою відкриваються лише книги з власного сайту цієї програми. Завантажте файл і додайте його до бібліотеки кнопкою «Додати книгу».',
  'refusal.notLoaded': 'Не вдалося завантажити книгу за її адресою.',
  'refusal.handedUnreadable':
    'Fennwold не зміг прочитати цей файл. Книга відкривається зі свого файлу .fenn: відкрийте цей файл або попросіть книгу ще раз.',
  'refusal.shelfUnreadable': 'Не вдалося прочитати її файл із вашої бібліотеки. Вилучіть книгу й додайте її знову.',
  'refusal.deviceUnreadable': 'Не вдалося прочитати файл із цього пристрою.',
  'refusal.kept': ' Примірник у вашій бібліотеці залишається.',
  'refusal.otherKey':
    'Це примірник книги «{title}», але його підписано не тим ключем, яким цю книгу було підписано раніше, тож він може бути не від того самого автора.{kept}',
  'refusal.notSignedNow':
    'Це примірник книги «{title}», яку раніше було підписано, але цей файл {what}, тож його міг змінити будь-хто.{kept}',
  'refusal.whatChanged': 'змінено після підписання',
  'refusal.whatBadSignature': 'має підпис, який не проходить перевірку',
  'refusal.whatUnsigned': 'не підписано',
};
/** The Ukrainian catalogue's part for learner texts of the package reader: why a book file was not opened. */
export default refusal;
