// Russian texts of the reading mode: pages or one scrolling column.
import type { Catalogue } from '../catalogue';

const reading: Catalogue = {
  'reading.label': 'Чтение',
  'reading.help':
    'В режиме «Страницы» глава показывается по одному экрану: листайте кнопками «Назад» и «Дальше», стрелками влево и вправо, клавишами Page Up и Page Down или жестом. Поиск на странице тогда ищет только на странице, которая на экране. В режиме «Прокрутка» вся глава идёт одной колонкой.',
  'reading.pages': 'Страницы',
  'reading.scroll': 'Прокрутка',
};
/** The Russian catalogue's part for the reading mode. */
export default reading;
