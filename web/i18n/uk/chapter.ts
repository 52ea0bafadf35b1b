// Ukrainian names of chapters.
import type { Catalogue } from '../catalogue';

const chapter: Catalogue = {
  'chapter.name': 'Розділ {n}',
  'chapter.short': 'Розд. {n}',
  'chapter.withTitle': 'Розділ {n}{sep}{title}',
};
/** The Ukrainian catalogue's part for how chapters are named. */
export default chapter;
