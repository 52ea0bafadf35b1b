// The files a turtle drawing saves as: the picture (fitted between 240 and 480 pixels, on white)
// and the project page that puts the title, the picture and the code together.
import type { Words } from '../../i18n/words';
import { standaloneSvg } from '../figures/svg-export';
import { describeTurtleTrace } from '../turtle/describe-turtle';
import { checkTrace } from '../turtle/trace';
import { drawTurtleSvg } from '../turtle/turtle-svg';
import { projectPageHtml } from './project-page';

/** The serif stack a saved drawing writes its texts in. */
export const DRAWING_FONTS = 'Literata, Georgia, serif';

const draw = (trace: unknown, label: string) =>
  drawTurtleSvg(trace, { maxWidth: 480, maxHeight: 480, minSize: 240, fontFamily: DRAWING_FONTS, label }).svg;

/** The drawing as a standalone SVG document titled `title`, or nothing when the turtle left nothing to see. */
export function drawingSvg(trace: unknown, title: string, words: Pick<Words, 't'>): string | undefined {
  if (checkTrace(trace).events.length === 0) return undefined;
  return standaloneSvg(draw(trace, title.trim() || words.t('export.turtleDrawing')), '#ffffff');
}

/** The project page of a drawing and the code that made it. */
export function drawingPage(
  trace: unknown,
  title: string,
  code: string,
  languageName: string | undefined,
  words: Words,
): string {
  const shown = title.trim() || words.t('export.myProject');
  const drawing = standaloneSvg(draw(trace, words.t('export.drawingOf', { title: shown })), '#ffffff', false);
  return projectPageHtml(
    {
      title: shown,
      drawing,
      description: describeTurtleTrace(trace, words),
      code,
      ...(languageName !== undefined ? { languageName } : {}),
    },
    words,
  );
}
