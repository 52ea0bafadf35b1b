// Russian texts of the function plot.
import type { Catalogue } from '../catalogue';

const plot: Catalogue = {
  'plot.label': 'График зависимости {y} от {x}',
  'plot.help':
    'Стрелки перемещают отметку вдоль кривой. Удерживайте Shift, чтобы перемещать в десять раз дальше. Home возвращает её на место, End переносит в конец.',
  'plot.against': ' от ',
};
/** The Russian catalogue's part for texts of the function plot. */
export default plot;
