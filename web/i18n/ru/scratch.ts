// Russian texts of the scratch drawing area.
import type { Catalogue } from '../catalogue';

const scratch: Catalogue = {
  'scratch.label': 'Поле для набросков',
  'scratch.sub': 'для пера, пальца или мыши: по желанию, и никогда не проверяется.',
  'scratch.drawing': 'Набросок: {contents}',
  'scratch.empty': 'пусто',
  'scratch.strokes': { one: '{n} штрих', few: '{n} штриха', many: '{n} штрихов', other: '{n} штриха' },
  'scratch.undo': 'Отменить',
  'scratch.undoLabel': 'Отменить последний штрих',
  'scratch.clear': 'Очистить',
  'scratch.clearLabel': 'Очистить поле для набросков',
  'scratch.full': 'Поле для набросков заполнено. Отмените или сотрите несколько штрихов, чтобы рисовать дальше.',
  'scratch.fullNow':
    'Поле для набросков теперь заполнено. Отмените или сотрите несколько штрихов, чтобы рисовать дальше.',
  'scratch.restored': 'Стёртый набросок возвращён.',
  'scratch.undoneEmpty': 'Последний штрих отменён. Поле для набросков пусто.',
  'scratch.undone': 'Последний штрих отменён; осталось: {left}.',
  'scratch.nothingToUndo': 'Нечего отменять.',
  'scratch.cleared': 'Поле для набросков очищено. «Отменить» вернёт набросок.',
  'scratch.alreadyEmpty': 'Поле для набросков уже пусто.',
  'scratch.saveFailed': 'Не удалось сохранить набросок. Он останется на экране, пока вы не уйдёте со страницы.',
};
/** The Russian catalogue's part for texts of the scratch drawing area. */
export default scratch;
