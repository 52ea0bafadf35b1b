// Russian texts of the question asked when an arriving file would take the place of the library's copy.
import type { Catalogue } from '../catalogue';

const update: Catalogue = {
  'update.stays': 'Ваш прогресс сохранится в любом случае.',
  'update.olderHeading': 'Более старая версия книги {title}',
  'update.olderOpen':
    'В вашей библиотеке есть версия {shelf} книги {title}. «{name}» — версия {version}, она старее. Если открыть её, она займёт в библиотеке место более новой версии. {stays}',
  'update.olderAdd':
    'В вашей библиотеке есть версия {shelf} книги {title}. «{name}» — версия {version}, она старее. Если добавить её, она займёт в библиотеке место более новой версии. {stays}',
  'update.unorderedHeading': 'Какая версия книги {title}?',
  'update.unorderedOpen':
    'В вашей библиотеке есть версия {shelf} книги {title}, а «{name}» — версия {version}. Fennwold не может определить, какая из них новее. Если открыть файл, он займёт место копии в вашей библиотеке. {stays}',
  'update.unorderedAdd':
    'В вашей библиотеке есть версия {shelf} книги {title}, а «{name}» — версия {version}. Fennwold не может определить, какая из них новее. Если добавить файл, он займёт место копии в вашей библиотеке. {stays}',
  'update.differsHeading': 'Этот файл — не та копия, что в вашей библиотеке',
  'update.differsOpen':
    'В вашей библиотеке есть версия {shelf} книги {title}, и «{name}» тоже называет себя версией {version}, но файлы различаются. Открывайте его, только если знаете, откуда он: тогда он займёт место той копии в вашей библиотеке. {stays}',
  'update.differsAdd':
    'В вашей библиотеке есть версия {shelf} книги {title}, и «{name}» тоже называет себя версией {version}, но файлы различаются. Добавляйте его, только если знаете, откуда он: тогда он займёт место той копии в вашей библиотеке. {stays}',
  'update.keepVersion': 'Оставить версию {version}',
  'update.openVersion': 'Открыть версию {version}',
  'update.addVersion': 'Добавить версию {version}',
  'update.keepCopy': 'Оставить копию из библиотеки',
  'update.openFile': 'Открыть этот файл',
  'update.addFile': 'Добавить этот файл',
};
/** The Russian catalogue's part for the question asked when an arriving file would replace the library's copy. */
export default update;
