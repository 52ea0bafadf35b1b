// Russian texts of saving a figure or a turtle drawing: the export panel, its files and their failures.
import type { Catalogue } from '../catalogue';

const exportWords: Catalogue = {
  'export.figureSummary': 'Сохранить этот рисунок',
  'export.drawingSummary': 'Сохранить или напечатать этот рисунок',
  'export.myDrawing': 'Мой рисунок',
  'export.title': 'Название',
  'export.note': 'Название станет именем файла.',
  'export.notePage':
    'Название станет именем файлов. На странице проекта будут название, рисунок и ваш код — её можно напечатать.',
  'export.svg': 'Сохранить изображение (SVG)',
  'export.png': 'Сохранить изображение (PNG)',
  'export.page': 'Сохранить страницу проекта',
  'export.saved': 'Изображение сохранено как {name}.',
  'export.savedPage': 'Страница проекта сохранена как {name}. Откройте её, чтобы напечатать.',
  'export.nothing': 'Пока нет изображения, которое можно сохранить.',
  'export.failed': 'Не удалось создать файл: {why}',
  'export.turtleDrawing': 'Рисунок черепахи',
  'export.myProject': 'Мой проект',
  'export.drawingOf': 'Рисунок: {title}',
  'export.theCode': 'Код ({language})',
  'export.noCanvas': 'Этот браузер не умеет рисовать изображение для сохранения.',
  'export.noPng': 'Этому браузеру не удалось создать PNG.',
  'export.unreadable': 'Этому браузеру не удалось прочитать рисунок как изображение.',
};
/** The Russian catalogue's part for texts of saving a figure or a drawing. */
export default exportWords;
