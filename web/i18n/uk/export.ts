// Ukrainian texts of saving a figure or a turtle drawing: the export panel, its files and their failures.
import type { Catalogue } from '../catalogue';

const exportWords: Catalogue = {
  'export.figureSummary': 'Зберегти цей рисунок',
  'export.drawingSummary': 'Зберегти або надрукувати цей малюнок',
  'export.myDrawing': 'Мій малюнок',
  'export.title': 'Назва',
  'export.note': 'Назва стане ім’ям файлу.',
  'export.notePage':
    'Назва стане ім’ям файлів. На сторінці проєкту будуть назва, малюнок і ваш код — її можна надрукувати.',
  'export.svg': 'Зберегти зображення (SVG)',
  'export.png': 'Зберегти зображення (PNG)',
  'export.page': 'Зберегти сторінку проєкту',
  'export.saved': 'Зображення збережено як {name}.',
  'export.savedPage': 'Сторінку проєкту збережено як {name}. Відкрийте її, щоб надрукувати.',
  'export.nothing': 'Поки що немає зображення, яке можна зберегти.',
  'export.failed': 'Не вдалося створити файл: {why}',
  'export.turtleDrawing': 'Малюнок черепахи',
  'export.myProject': 'Мій проєкт',
  'export.drawingOf': 'Малюнок: {title}',
  'export.theCode': 'Код ({language})',
  'export.noCanvas': 'Цей браузер не вміє малювати зображення для збереження.',
  'export.noPng': 'Цьому браузеру не вдалося створити PNG.',
  'export.unreadable': 'Цьому браузеру не вдалося прочитати малюнок як зображення.',
};
/** The Ukrainian catalogue's part for texts of saving a figure or a drawing. */
export default exportWords;

/** The panel's texts in the familiar address. */
export const informal: Catalogue = {
  'export.notePage':
    'Назва стане ім’ям файлів. На сторінці проєкту будуть назва, малюнок і твій код — її можна надрукувати.',
  'export.savedPage': 'Сторінку проєкту збережено як {name}. Відкрий її, щоб надрукувати.',
};
