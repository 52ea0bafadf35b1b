// Ukrainian texts of the help viewer.
import type { Catalogue } from '../catalogue';

const help: Catalogue = {
  'help.back': 'Назад до бібліотеки',
  'help.topics': 'Розділи довідки',
  'help.find': 'Знайти в довідці',
  'help.noMatch': 'У довідці немає нічого за запитом «{query}».',
  'help.noMatchHint':
    'У довідці немає нічого за запитом «{query}». Спробуйте інше слово або очистьте поле, щоб побачити всі розділи.',
  'help.showing': {
    one: 'Показано {n} розділ із {total}.',
    few: 'Показано {n} розділи із {total}.',
    many: 'Показано {n} розділів із {total}.',
    other: 'Показано {n} розділу із {total}.',
  },
  'help.englishOnly': 'Текст довідки — англійською мовою.',
};
/** The Ukrainian catalogue's part for the help viewer. */
export default help;
