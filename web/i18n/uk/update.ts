// Ukrainian texts of the question asked when an arriving file would take the place of the library's copy.
import type { Catalogue } from '../catalogue';

const update: Catalogue = {
  'update.stays': 'Ваш прогрес збережеться в будь-якому разі.',
  'update.olderHeading': 'Старіша версія книги «{title}»',
  'update.olderOpen':
    'У вашій бібліотеці є версія {shelf} книги «{title}». «{name}» — це версія {version}, старіша. Якщо відкрити її, вона замінить у бібліотеці новішу версію. {stays}',
  'update.olderAdd':
    'У вашій бібліотеці є версія {shelf} книги «{title}». «{name}» — це версія {version}, старіша. Якщо додати її, вона замінить у бібліотеці новішу версію. {stays}',
  'update.unorderedHeading': 'Яка версія книги «{title}»?',
  'update.unorderedOpen':
    'У вашій бібліотеці є версія {shelf} книги «{title}», а «{name}» — це версія {version}. Fennwold не може визначити, яка з них новіша. Якщо відкрити файл, він замінить примірник у вашій бібліотеці. {stays}',
  'update.unorderedAdd':
    'У вашій бібліотеці є версія {shelf} книги «{title}», а «{name}» — це версія {version}. Fennwold не може визначити, яка з них новіша. Якщо додати файл, він замінить примірник у вашій бібліотеці. {stays}',
  'update.differsHeading': 'Цей файл — не той примірник, що у вашій бібліотеці',
  'update.differsOpen':
    'У вашій бібліотеці є версія {shelf} книги «{title}», і «{name}» теж називає себе версією {version}, але файли різняться. Відкривайте його, лише якщо знаєте, звідки він: тоді він замінить той примірник у вашій бібліотеці. {stays}',
  'update.differsAdd':
    'У вашій бібліотеці є версія {shelf} книги «{title}», і «{name}» теж називає себе версією {version}, але файли різняться. Додавайте його, лише якщо знаєте, звідки він: тоді він замінить той примірник у вашій бібліотеці. {stays}',
  'update.keepVersion': 'Залишити версію {version}',
  'update.openVersion': 'Відкрити версію {version}',
  'update.addVersion': 'Додати версію {version}',
  'update.keepCopy': 'Залишити примірник із бібліотеки',
  'update.openFile': 'Відкрити цей файл',
  'update.addFile': 'Додати цей файл',
};
/** The Ukrainian catalogue's part for the question asked when an arriving file would take the place of the library's copy. */
export default update;
