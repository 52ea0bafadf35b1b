// Saving what a figure drew as a picture file: the live SVG made standalone (or drawn to a PNG in
// the page) and handed to the page's save function, which opens the program's save dialog.
import type { Words } from '../../i18n/words';
import { exportFileName, exportSvgElement, svgToPng } from './svg-export';

/** The picture formats a figure saves as. */
export type PictureFormat = 'svg' | 'png';

/** The page's save function: the file's name, type and bytes, and the element the request came from. */
export type SavePicture<Answer> = (name: string, type: string, bytes: Uint8Array, anchor?: Element) => Promise<Answer>;

/** What one save asks for. */
export interface SaveFigureRequest {
  readonly svg: SVGSVGElement;
  readonly format: PictureFormat;
  /** The figure's title: the document's title and the file name's source. */
  readonly title: string;
  /** A background painted under the drawing (a PNG is white without one). */
  readonly background?: string;
  readonly anchor?: Element;
}

const TYPES: Readonly<Record<PictureFormat, string>> = { svg: 'image/svg+xml', png: 'image/png' };

/** The file a figure saves as: its name from the title, its type and its bytes. */
export async function figureFile(
  request: SaveFigureRequest,
  words: Pick<Words, 't'>,
): Promise<{ readonly name: string; readonly type: string; readonly bytes: Uint8Array }> {
  const text = exportSvgElement(request.svg, request.title, request.background);
  const name = exportFileName(request.title, request.format);
  if (request.format === 'svg') return { name, type: TYPES.svg, bytes: new TextEncoder().encode(text) };
  const blob = await svgToPng(text, request.svg.ownerDocument, words, 2, request.background);
  return { name, type: TYPES.png, bytes: new Uint8Array(await blob.arrayBuffer()) };
}

/** Makes the figure's picture file and saves it through the page; rejects with the words' text when the page cannot draw it. */
export async function saveFigure<Answer>(
  request: SaveFigureRequest,
  save: SavePicture<Answer>,
  words: Pick<Words, 't'>,
): Promise<Answer> {
  const file = await figureFile(request, words);
  return save(file.name, file.type, file.bytes, request.anchor);
}
