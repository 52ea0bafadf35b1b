// Russian texts of what the reader says about a book's package: opening it, its signature, what is new in it.
import type { Catalogue } from '../catalogue';

const pkg: Catalogue = {
  'package.opening': 'Открывается {name}…',
  'package.yourBook': 'ваша книга',
  'package.selfSigned':
    'Подписано ключом {key}, которому Fennwold не поручено доверять. Подпись показывает, что файлы не менялись с тех пор, как их подписали этим ключом, но не показывает, кто подписал: открывайте такие книги, только если получили их от тех, кому доверяете.',
  'package.unsignedTitle': 'Эта книга не подписана.',
  'package.unsignedBody':
    'Ничто не подтверждает, что она не менялась после сборки. Она работает как обычно: открывайте такие книги, только если получили их от тех, кому доверяете.',
  'package.modifiedTitle': 'Эта книга изменена после сборки.',
  'package.modifiedBody':
    'Некоторые её файлы отличаются от списка, составленного при сборке, поэтому она может не совпадать с тем, что написал автор: текст, ответы или проверки могут быть другими. Она работает как обычно: продолжайте пользоваться ею, только если доверяете её источнику.',
  'package.badSignatureTitle': 'Подпись этой книги не сходится.',
  'package.badSignatureBody':
    'В ней сказано, что она подписана{key}, но подпись не совпадает с её файлами, поэтому книгу могли изменить после подписания. Она работает как обычно: продолжайте пользоваться ею, только если доверяете её источнику.',
  'package.withKey': ' ключом {key}',
  'package.found': 'Что обнаружил Fennwold',
  'package.more': '…и ещё {n}.',
  'package.whatsNew': 'Что нового после версии {version}',
  'package.version': 'Версия {version}:',
  'package.close': 'Закрыть',
  'package.capabilities':
    'Некоторым частям этой книги нужны возможности, которых в этой версии Fennwold ещё нет: {items}. Эти части могут не работать; всё остальное работает.',
  'package.quoted': '«{title}»',
  'package.thisBook': 'Эта книга',
  'package.openedFrom': 'Открыта из файла {file}.',
  'package.signedWith':
    'Подписана ключом {key}{trusted}. Каждый файл такой, каким его подписал владелец этого ключа{who}.',
  'package.trustedKey': ', которому вы доверяете',
  'package.notWho': '; ключ не говорит, кто это',
  'package.notSigned': 'Не подписана.',
  'package.changed': 'Изменена после сборки.',
  'package.signatureFails': 'Её подпись не сходится.',
  'package.refused': 'Fennwold не открыл «{name}».',
  'package.nothingShown': 'Из этого файла ничего не было показано или запущено.',
  'package.details': 'Подробности',
  'package.drop': 'Отпустите файл .fenn, чтобы открыть его',
  'package.dropAdd': 'Отпустите файл .fenn, чтобы добавить его в библиотеку',
};
/** The Russian catalogue's part for what the reader says about a book's package. */
export default pkg;
