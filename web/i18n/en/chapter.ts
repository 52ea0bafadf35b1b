// How chapters are named.
import type { Catalogue } from '../catalogue';

const chapter: Catalogue = {
  'chapter.name': 'Chapter {n}',
  'chapter.short': 'Ch {n}',
  'chapter.withTitle': 'Chapter {n}{sep}{title}',
};
export default chapter;
