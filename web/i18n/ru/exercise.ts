// Russian texts of exercises. {toward} is written to follow "засчитывается",
// and {when} to follow "не раньше, чем" or to stand as a time on its own.
import type { Catalogue } from '../catalogue';

const exercise: Catalogue = {
  'exercise.label': 'Упражнение {number}',
  'exercise.labelBare': 'Упражнение',
  'exercise.loading': 'Загружается ваш прогресс…',
  'exercise.goToCheckpoint': 'К контрольной точке',
  'exercise.errorLocked': 'Это упражнение закрыто. Сначала пройдите контрольную точку, указанную выше.',
  'exercise.errorClosedApp': 'Ваш прогресс в этом окне закрыт. Чтобы продолжить, откройте книгу снова из библиотеки.',
  'exercise.errorClosed': 'Ваш прогресс в этой вкладке закрыт. Чтобы продолжить, перезагрузите страницу.',
  'exercise.errorConfirm':
    'Чтобы показать решение сейчас, нужно подтверждение. Нажмите «Показать решение» ещё раз и сначала прочитайте, что это значит.',
  'exercise.errorSave':
    'Не удалось сохранить ваш ответ, поэтому он не засчитан. Попробуйте ещё раз; если это повторяется, перезагрузите страницу.',
  'exercise.yourAnswer': 'Ваш ответ',
  'exercise.partN': 'Ответ {n}',
  'exercise.gettingReady': 'Готовим упражнение…',
  'exercise.elsewhereApp':
    'Эта книга открыта в другом окне Fennwold, и ваш прогресс ведётся там. Отвечайте в том окне или закройте его, и тогда работа продолжится здесь.',
  'exercise.elsewhere':
    'Эта книга открыта в другой вкладке, и ваш прогресс ведётся там. Отвечайте в той вкладке или закройте её, и тогда работа продолжится здесь.',
  'exercise.unavailable': 'На это упражнение здесь нельзя ответить: оно не входит в прогресс книги.',
  'exercise.check': 'Проверить ответ',
  'exercise.hint': 'Подсказка',
  'exercise.anotherHint': 'Ещё подсказка',
  'exercise.showSolution': 'Показать решение',
  'exercise.workedOnRequest': 'Подробное решение (показано по запросу)',
  'exercise.hintAppeared': 'Ниже появилась подсказка.',
  'exercise.notRightYet': 'Пока неверно.',
  'exercise.notChecked': 'Ещё не проверено. {parts}',
  'exercise.previousVersion': 'В предыдущем варианте: {text} {tail}',
  'exercise.newVersionTail': 'Это новый вариант упражнения, с новыми числами.',
  'exercise.newVersionShuffled': 'Это новый вариант упражнения: те же элементы в новом порядке.',
  'exercise.newVersionSame': 'Это новая попытка с тем же вопросом.',
  'exercise.checkpointPassed': 'Контрольная точка пройдена. {text}',
  'exercise.hintShown': 'Подсказка показана ниже.',
  'exercise.revealTitle': 'Показать подробное решение?',
  'exercise.reviewRevealFirst':
    'Вы увидите, как решается это упражнение. Тогда повторение отметит эту тему как требующую внимания, и она вернётся раньше.',
  'exercise.reviewRevealAfter': 'На повторение это не повлияет: когда тема вернётся, уже решил ваш первый ответ.',
  'exercise.revealPassed': 'Вы уже решили это упражнение, поэтому на ваш прогресс это не повлияет.',
  'exercise.revealNotCount': 'Оно не будет засчитано {toward}.{after}',
  'exercise.revealNew':
    'Прочитав его, вы получите новый вариант этого упражнения, чтобы решить его самостоятельно, и он будет засчитан.',
  'exercise.revealPractise': 'Прочитав его, вы получите другой вариант для тренировки.',
  'exercise.revealAgain': 'Прочитав его, вы сможете снова потренироваться на этом упражнении.',
  'exercise.revealRestarts': 'Если показать его снова, ожидание начнётся заново.',
  'exercise.revealLast': 'Это ваш последний вариант этого упражнения, в котором решение ещё не показано.',
  'exercise.revealWithoutIt': 'Без этого верное решение будет засчитано не раньше, чем {when}.',
  'exercise.revealAfterPause':
    '{lead} После этого верное решение будет засчитано {toward} только после перерыва.{sooner} Возможно, сначала стоит взять подсказку или попробовать ещё раз.',
  'exercise.revealCountsFrom':
    '{lead} После этого верное решение будет засчитано {toward} не раньше, чем {when}.{sooner} Возможно, сначала стоит взять подсказку или попробовать ещё раз.',
  'exercise.revealConfirm': 'Показать решение',
  'exercise.keepTrying': 'Попробую ещё',
  'exercise.revealedSaidReview': 'Подробное решение показано ниже.',
  'exercise.revealedSaid': 'Подробное решение показано ниже. Этот вариант не будет засчитан.',
  'exercise.readThenNew':
    'Прочитайте его, затем решите новый вариант самостоятельно. Этот вариант больше не засчитывается {toward}.',
  'exercise.tryNewVersion': 'Решить новый вариант',
  'exercise.readThenAgain':
    'Прочитайте его, затем решите упражнение ещё раз самостоятельно. Другого варианта у этого упражнения нет.',
  'exercise.tryOnOwn': 'Решить самостоятельно',
  'exercise.backToExercise': 'Снова упражнение. Решите его самостоятельно.',
  'exercise.newVersionNumbers': 'Новый вариант. Числа изменились.',
  'exercise.towardCheckpoint': 'в контрольную точку',
  'exercise.asSolved': 'как решённое самостоятельно',
  'exercise.correct': 'Верно.',
  'exercise.compare': 'Сравните своё решение с подробным решением ниже.',
  'exercise.compareCode': 'Сравните свой код с подробным решением ниже.',
  'exercise.countsCheckpoint': 'Это засчитывается в контрольную точку.',
  'exercise.notCountRevealed':
    'Это решение не засчитывается {toward}, потому что решение этого варианта было показано заранее.',
  'exercise.notCountLocked': 'Это решение не засчитывается, потому что упражнение было ещё закрыто.',
  'exercise.notCount': 'Это решение не засчитывается {toward}.',
  'exercise.newVersionDoes': 'Новый вариант засчитывается: решите его ниже.',
  'exercise.countsAgainNow': 'Этот вариант снова засчитывается: ответьте на него по памяти.',
  'exercise.answerFromMemory': 'Ответить по памяти',
  'exercise.retrySaid': 'Ответьте ещё раз по памяти. Подробное решение свёрнуто ниже.',
  'exercise.countsFrom':
    'Этот вариант будет засчитан не раньше, чем {when}: вернитесь тогда и ответьте на него по памяти.',
  'exercise.alreadyPassed': 'Вы уже решили это упражнение; этот вариант — дополнительная тренировка.',
  'exercise.countsNow': 'Верное решение этого варианта теперь засчитывается {toward}. Ответьте по памяти.',
  'exercise.countsOnlyFrom':
    'Верное решение этого варианта будет засчитано {toward} не раньше, чем {when}. До тех пор это тренировка.',
  'exercise.offerStuck':
    'Не получается с этими числами? Можно перейти к новому варианту этого упражнения или продолжить с этим.',
  'exercise.offerItCountsFrom': 'Он будет засчитан не раньше, чем {when}.',
  'exercise.offerUnspent':
    'Решение этого варианта было показано, поэтому верный ответ здесь не засчитается. В новом варианте засчитается.',
  'exercise.offerSooner': 'Другой вариант будет засчитан {toward} раньше.',
  'exercise.offerFrom': 'Другой вариант будет засчитан {toward} не раньше, чем {when}.',
  'exercise.lockedForNow': 'Пока закрыто.',
  'exercise.lockedLikeAbove': 'Пока закрыто, как и упражнение выше.',
  'exercise.opensOne':
    'Это упражнение откроется, когда вы пройдёте контрольную точку {gate} по темам: {topics}. Читать и исследовать всё здесь можно уже сейчас.',
  'exercise.opensMany':
    'Упражнения этого раздела откроются, когда вы пройдёте контрольную точку {gate} по темам: {topics}. Читать и исследовать всё здесь можно уже сейчас.',
};
/** The Russian catalogue's part for texts of exercises. */
export default exercise;
