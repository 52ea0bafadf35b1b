// Ukrainian texts of the scratch drawing area.
import type { Catalogue } from '../catalogue';

const scratch: Catalogue = {
  'scratch.label': 'Аркуш для малювання',
  'scratch.sub': 'для стилуса, пальця чи миші: за бажанням, його ніхто не перевіряє.',
  'scratch.drawing': 'Малюнок на аркуші: {contents}',
  'scratch.empty': 'порожньо',
  'scratch.strokes': { one: '{n} штрих', few: '{n} штрихи', many: '{n} штрихів', other: '{n} штриха' },
  'scratch.undo': 'Скасувати',
  'scratch.undoLabel': 'Скасувати останній штрих',
  'scratch.clear': 'Очистити',
  'scratch.clearLabel': 'Очистити аркуш',
  'scratch.full': 'Аркуш заповнено. Скасуйте або зітріть кілька штрихів, щоб малювати далі.',
  'scratch.fullNow': 'Тепер аркуш заповнено. Скасуйте або зітріть кілька штрихів, щоб малювати далі.',
  'scratch.restored': 'Стертий малюнок повернуто.',
  'scratch.undoneEmpty': 'Останній штрих скасовано. Аркуш порожній.',
  'scratch.undone': 'Останній штрих скасовано; залишилося: {left}.',
  'scratch.nothingToUndo': 'Нічого скасовувати.',
  'scratch.cleared': 'Аркуш очищено. Кнопка «Скасувати» поверне малюнок.',
  'scratch.alreadyEmpty': 'Аркуш уже порожній.',
  'scratch.saveFailed': 'Не вдалося зберегти ваш малюнок. Він залишиться на екрані, доки ви не підете з цієї сторінки.',
};
/** The Ukrainian catalogue's part for texts of the scratch drawing area. */
export default scratch;

/** The scratch texts that address the learner as "ти". */
export const informal: Catalogue = {
  'scratch.full': 'Аркуш заповнено. Скасуй або зітри кілька штрихів, щоб малювати далі.',
  'scratch.fullNow': 'Тепер аркуш заповнено. Скасуй або зітри кілька штрихів, щоб малювати далі.',
  'scratch.saveFailed': 'Не вдалося зберегти твій малюнок. Він залишиться на екрані, доки ти не підеш з цієї сторінки.',
};
