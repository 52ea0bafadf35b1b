// Ukrainian texts of the settings sheet.
import type { Catalogue } from '../catalogue';

const settings: Catalogue = {
  'settings.backup': 'Автоматична резервна копія',
  'settings.backupOff':
    'Вимкнено. Виберіть папку, наприклад ту, яку синхронізує Nextcloud, Syncthing чи Dropbox, і Fennwold зберігатиме там файл із вашим прогресом, оновлюючи його, поки ви навчаєтеся.',
  'settings.backupOn': 'Увімкнено: {file} у папці {folder}, оновлюється, поки ви навчаєтеся.',
  'settings.backupExisting':
    'У папці вже є {file}, записаний {time}. Нічого не буде записано, доки ви не виберете: замінити його прогресом звідси чи спершу перенести його прогрес сюди кнопкою «Імпортувати прогрес».',
  'settings.backupNotYet': 'Ще не записано: файл з’явиться, щойно буде прогрес, який варто зберегти.',
  'settings.backupWritten': 'Востаннє записано {time}.',
  'settings.backupFailed': 'Не вдалося записати ваш прогрес у папку {folder}: {reason}',
  'settings.backupReplace': 'Замінити його прогресом звідси',
  'settings.backupChoose': 'Вибрати папку…',
  'settings.backupChange': 'Змінити папку…',
  'settings.backupStop': 'Вимкнути',
  'settings.backupStarted': 'Резервна копія вашого прогресу зберігається в папці {folder}.',
  'settings.backupStopped': 'Автоматичну резервну копію вимкнено. Файл, що вже є в папці, залишається.',
  'settings.open': 'Налаштування',
  'settings.title': 'Налаштування',
  'settings.language': 'Мова',
  'settings.languageSystem': 'Як у системі ({language})',
  'settings.languageHelp': 'Мова бібліотеки, довідки та цих налаштувань. Книга говорить своєю мовою.',
  'settings.languageChanged': 'Мову бібліотеки змінено: {language}.',
  'settings.words': 'Слова в книгах',
  'settings.simpler': 'Простіші',
  'settings.asBook': 'Як у книзі',
  'settings.richer': 'Складніші',
  'settings.wordsHelp':
    'Як сама програма говорить у книзі: її кнопки, заголовки й повідомлення. Текст самої книги не змінюється.',
  'settings.wordsNow': 'Цю книгу написано для {book}. Програма говорить словами для {level}.',
  'settings.wordsChanged': 'Тепер у книгах програма говорить словами для {level}.',
  'settings.changedSimpler': 'Тепер у книгах програма говорить простіше, ніж передбачає кожна книга.',
  'settings.changedAsBook': 'Тепер у книгах програма говорить так, як передбачає кожна книга.',
  'settings.changedRicher': 'Тепер у книгах програма говорить складніше, ніж передбачає кожна книга.',
  'settings.experiments': 'Експерименти',
  'settings.pressExamples': 'Натискання на приклад додає його до ваших рядків',
  'settings.experimentsHelp': 'Те, що ми випробовуємо. Воно може змінитися або зникнути.',
  'settings.pressExamplesOn': 'Тепер натискання на приклад додає його до ваших рядків.',
  'settings.pressExamplesOff': 'Приклади знову звичайний текст.',
  'settings.progress': 'Ваш прогрес',
  'settings.progressKept':
    'Ваш прогрес зберігається {place}. Експортуйте його, щоб мати копію у файлі або перенести на інший пристрій.',
  'settings.close': 'Закрити',
};
/** The Ukrainian catalogue's part for the settings sheet. */
export default settings;
