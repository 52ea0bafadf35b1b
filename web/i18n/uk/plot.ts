// Ukrainian texts of the function plot.
import type { Catalogue } from '../catalogue';

const plot: Catalogue = {
  'plot.label': 'Графік залежності {y} від {x}',
  'plot.help':
    'Стрілки переміщують позначку вздовж кривої. Утримуйте Shift, щоб переміщувати вдесятеро далі. Home повертає її на місце, End переносить у кінець.',
  'plot.against': ' від ',
};
/** The Ukrainian catalogue's part for texts of the function plot. */
export default plot;

/** The same texts in the familiar address. */
export const informal: Catalogue = {
  'plot.help':
    'Стрілки переміщують позначку вздовж кривої. Утримуй Shift, щоб переміщувати вдесятеро далі. Home повертає її на місце, End переносить у кінець.',
};
