// Russian texts of how chapters are named.
import type { Catalogue } from '../catalogue';

const chapter: Catalogue = {
  'chapter.name': 'Глава {n}',
  'chapter.short': 'Гл. {n}',
  'chapter.withTitle': 'Глава {n}{sep}{title}',
};
/** The Russian catalogue's part for how chapters are named. */
export default chapter;
