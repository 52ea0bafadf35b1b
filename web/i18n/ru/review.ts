// Russian texts of the review page and its entry in the app bar. {when} comes
// from the days family ("завтра", "через 3 дня") and {back} from review.comesBack.
import type { Catalogue } from '../catalogue';

const review: Catalogue = {
  'review.title': 'Повторение',
  'review.cannotStart':
    'Повторение не удалось начать, потому что ваш прогресс не сохраняется. Перезагрузите страницу и попробуйте ещё раз.',
  'review.busyApp':
    'Эта книга открыта в другом окне Fennwold, и ваш прогресс ведётся там. Повторяйте в том окне или закройте его, и тогда работа продолжится здесь.',
  'review.busy':
    'Эта книга открыта в другой вкладке, и ваш прогресс ведётся там. Повторяйте в той вкладке или закройте её, и тогда работа продолжится здесь.',
  'review.noProgress': 'Не удалось открыть ваш прогресс, поэтому повторять здесь нечего.',
  'review.gettingReady': 'Готовим повторение…',
  'review.nothingDue': 'Повторять пока нечего.',
  'review.nothingYet':
    'Повторять пока нечего. Когда вы пройдёте контрольную точку, её темы вернутся сюда через несколько дней и потом ещё раз, чтобы они не забывались.',
  'review.nothingDueNext': 'Повторять пока нечего. Следующее повторение — {when}.',
  'review.spaced':
    'Повторения нарочно разнесены во времени: вспомнить что-то как раз тогда, когда оно начинает забываться, — лучший способ его запомнить.',
  'review.seeWhatYouKnow': 'Посмотреть, что вы знаете',
  'review.position': 'Вопрос {position} из {total}',
  'review.positionHidden': 'Вопрос {position} из {total}: ',
  'review.from': 'Из раздела «{chapter}».',
  'review.fromThisBook': 'Из этой книги.',
  'review.repeat': 'Тот же вопрос, что и раньше, — ответьте по памяти.',
  'review.newVersion': 'Новый вариант — ответьте по памяти.',
  'review.missing': 'Этого вопроса больше нет в книге. Переходите к следующему.',
  'review.finish': 'Закончить повторение',
  'review.next': 'Следующий вопрос',
  'review.dontRemember': 'Не помню',
  'review.revealFailed':
    'Решение не удалось показать, потому что ваш прогресс не сохраняется. Перезагрузите страницу и попробуйте ещё раз.',
  'review.notDue': 'Ответ принят. Эту тему уже не нужно было повторять, поэтому срок её возвращения не меняется.',
  'review.comesBack': {
    one: '{names} вернётся {when}',
    few: '{names} вернутся {when}',
    many: '{names} вернутся {when}',
    other: '{names} вернутся {when}',
  },
  'review.good': 'Вы вспомнили. {back}.',
  'review.hard': 'Вы справились с подсказкой. {back}, чуть раньше, чем без неё.',
  'review.revealedOpening': 'Вы посмотрели решение, поэтому к этому стоит вернуться: {back}.',
  'review.thenOnOwn': 'Потом вы ответили верно самостоятельно.',
  'review.practice': 'Та попытка была тренировкой, поэтому срок возвращения не меняется.',
  'review.readThenTry': 'Прочитайте его, а потом, если хотите, попробуйте решить самостоятельно.',
  'review.tryHereFirst': 'Сначала можно попробовать решить самостоятельно здесь.',
  'review.again': 'В этот раз не получилось, и как раз для этого нужны повторения. {back}, чтобы посмотреть ещё раз.',
  'review.thenLater': 'Потом вы ответили верно с другой попытки.',
  'review.readSolutionThenTry': 'Прочитайте решение, а потом, если хотите, попробуйте решить самостоятельно.',
  'review.keepWorking': 'Можно ещё поработать над этим здесь: попробуйте снова или покажите решение.',
  'review.done': 'Повторение закончено',
  'review.noneAnswered': 'В этот раз вы не ответили ни на один вопрос, поэтому ничего не изменилось.',
  'review.answeredFromMemory': 'Вы ответили по памяти: {questions}.',
  'review.lookedAt': 'Вы посмотрели решение: {questions}.',
  'review.answeredAndLooked': 'Вы ответили по памяти: {questions}; посмотрели решение: {revealed}.',
  'review.questions': { one: '{n} вопрос', few: '{n} вопроса', many: '{n} вопросов', other: '{n} вопроса' },
  'review.strengthened': 'Закреплено',
  'review.nextReview': 'Следующее повторение',
  'review.hintSooner': ' (вы взяли подсказку, поэтому тема вернётся чуть раньше)',
  'review.needsLook': 'Стоит посмотреть ещё раз',
  'review.comesSooner': 'Эти темы вернутся раньше. Полезно перечитать раздел до этого.',
  'review.gotWithHint': 'Вы справились с подсказкой. ',
  'review.comesBackLabel': 'Вернётся',
  'review.readAgainSection': 'Перечитать «{title}»',
  'review.readAgainChapter': 'Перечитать {chapter}',
  'review.stillDue': 'Ещё ждут повторения, в следующий раз: {list}.',
  'review.unavailable': 'Пора повторить, но вопросов не осталось: {list}.',
  'review.moreDue': {
    one: 'Пора повторить ещё {n} вопрос.',
    few: 'Пора повторить ещё {n} вопроса.',
    many: 'Пора повторить ещё {n} вопросов.',
    other: 'Пора повторить ещё {n} вопроса.',
  },
  'review.nothingElseNext': 'Больше повторять нечего. Следующее повторение — {when}.',
  'review.nothingElse': 'Больше повторять нечего.',
  'review.another': 'Начать ещё одно повторение',
  'review.backToBook': 'Назад к книге',
  'review.entry': {
    one: 'Повторение: {n} вопрос',
    few: 'Повторение: {n} вопроса',
    many: 'Повторение: {n} вопросов',
    other: 'Повторение: {n} вопроса',
  },
  'review.entryWord': 'Повторение',
};
/** The Russian catalogue's part for texts of the review page and its entry in the app bar. */
export default review;
