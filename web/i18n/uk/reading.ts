// Ukrainian texts of the reading mode: pages or one scrolling column.
import type { Catalogue } from '../catalogue';

const reading: Catalogue = {
  'reading.label': 'Читання',
  'reading.help':
    'У режимі «Сторінки» розділ видно по одному екрану: гортайте кнопками «Попередня» і «Наступна», клавішами зі стрілками вліво й управо, Page Up і Page Down або проведенням пальця. Пошук на сторінці тоді шукає лише на сторінці, яку видно. У режимі «Прокручування» весь розділ іде однією колонкою.',
  'reading.pages': 'Сторінки',
  'reading.scroll': 'Прокручування',
};
/** The Ukrainian catalogue's part for the reading mode: pages or one scrolling column. */
export default reading;

/** The reading texts that address the learner as "ти". */
export const informal: Catalogue = {
  'reading.help':
    'У режимі «Сторінки» розділ видно по одному екрану: гортай кнопками «Попередня» і «Наступна», клавішами зі стрілками вліво й управо, Page Up і Page Down або проведенням пальця. Пошук на сторінці тоді шукає лише на сторінці, яку видно. У режимі «Прокручування» весь розділ іде однією колонкою.',
};
