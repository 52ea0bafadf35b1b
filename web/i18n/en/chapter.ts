// How chapters are named.
import type { Catalogue } from '../catalogue';

const chapter: Catalogue = {
  'chapter.name': 'Chapter {n}',
  'chapter.short': 'Ch {n}',
  'chapter.withTitle': 'Chapter {n}{sep}{title}',
};
/** The English catalogue's part for how chapters are named. */
export default chapter;
