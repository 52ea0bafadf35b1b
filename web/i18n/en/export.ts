// Texts of saving a figure or a turtle drawing: the export panel, its files and their failures.
import type { Catalogue } from '../catalogue';

const exportWords: Catalogue = {
  'export.figureSummary': 'Save this figure',
  'export.drawingSummary': 'Save or print this drawing',
  'export.myDrawing': 'My drawing',
  'export.title': 'Title',
  'export.note': 'The title names the file.',
  'export.notePage':
    'The title names the files. The project page puts the title, the drawing and your code on one page you can print.',
  'export.svg': 'Save picture (SVG)',
  'export.png': 'Save picture (PNG)',
  'export.page': 'Save project page',
  'export.saved': 'Saved the picture as {name}.',
  'export.savedPage': 'Saved the project page as {name}. Open it to print it.',
  'export.nothing': 'There is no picture to save yet.',
  'export.failed': 'The file could not be made: {why}',
  'export.turtleDrawing': 'Turtle drawing',
  'export.myProject': 'My project',
  'export.drawingOf': 'Drawing: {title}',
  'export.theCode': 'The code ({language})',
  'export.noCanvas': 'This browser cannot draw a picture to save.',
  'export.noPng': 'This browser could not make the PNG.',
  'export.unreadable': 'This browser could not read the drawing as a picture.',
};
/** The English catalogue's part for texts of saving a figure or a drawing. */
export default exportWords;
