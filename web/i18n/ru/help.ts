// Russian texts of the help viewer: its bar, topic list, search and the note that the help text is English.
import type { Catalogue } from '../catalogue';

const help: Catalogue = {
  'help.back': 'Назад в библиотеку',
  'help.topics': 'Разделы справки',
  'help.find': 'Найти в справке',
  'help.noMatch': 'В справке нет ничего по запросу «{query}».',
  'help.noMatchHint':
    'В справке нет ничего по запросу «{query}». Попробуйте другое слово или очистите поле, чтобы увидеть все разделы.',
  'help.showing': {
    one: 'Показан {n} раздел из {total}.',
    few: 'Показано {n} раздела из {total}.',
    many: 'Показано {n} разделов из {total}.',
    other: 'Показано {n} раздела из {total}.',
  },
  'help.englishOnly': 'Текст справки — на английском языке.',
};
/** The Russian catalogue's part for the help viewer. */
export default help;
