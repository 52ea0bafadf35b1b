// Russian texts of the settings sheet: language, words in books, experiments and the automatic backup of progress.
import type { Catalogue } from '../catalogue';

const settings: Catalogue = {
  'settings.backup': 'Автоматическая резервная копия',
  'settings.backupOff':
    'Выключена. Выберите папку, например ту, которую синхронизирует Nextcloud, Syncthing или Dropbox, и Fennwold будет хранить там файл с вашим прогрессом и обновлять его, пока вы занимаетесь.',
  'settings.backupOn': 'Включена: {file} в папке {folder}; файл обновляется, пока вы занимаетесь.',
  'settings.backupExisting':
    'В папке уже есть {file}, записанный {time}. Туда ничего не будет записано, пока вы не решите: заменить его прогрессом отсюда или сначала перенести его прогресс сюда кнопкой «Импортировать прогресс».',
  'settings.backupNotYet': 'Пока не записана: она будет записана, когда появится прогресс.',
  'settings.backupWritten': 'Последний раз записана {time}.',
  'settings.backupFailed': 'Не удалось записать ваш прогресс в папку {folder}: {reason}',
  'settings.backupReplace': 'Заменить его прогрессом отсюда',
  'settings.backupChoose': 'Выбрать папку…',
  'settings.backupChange': 'Сменить папку…',
  'settings.backupStop': 'Выключить',
  'settings.backupStarted': 'Резервная копия вашего прогресса сохраняется в папку {folder}.',
  'settings.backupStopped': 'Автоматическая резервная копия выключена. Файл, который уже есть в папке, остаётся.',
  'settings.open': 'Настройки',
  'settings.title': 'Настройки',
  'settings.language': 'Язык',
  'settings.languageSystem': 'Как в системе ({language})',
  'settings.languageHelp': 'Язык библиотеки, справки и этих настроек. Книга говорит на своём языке.',
  'settings.languageChanged': 'Язык библиотеки теперь: {language}.',
  'settings.words': 'Слова в книгах',
  'settings.simpler': 'Проще',
  'settings.asBook': 'Как в книге',
  'settings.richer': 'Богаче',
  'settings.wordsHelp':
    'Как само приложение говорит внутри книги: его кнопки, заголовки и сообщения. Текст самой книги не меняется.',
  'settings.wordsNow': 'Эта книга написана для аудитории «{book}». Приложение говорит для аудитории «{level}».',
  'settings.wordsChanged': 'Теперь внутри книг приложение говорит для аудитории «{level}».',
  'settings.changedSimpler': 'Теперь внутри книг приложение говорит проще, чем сама книга.',
  'settings.changedAsBook': 'Теперь внутри книг приложение говорит так, как задано в книге.',
  'settings.changedRicher': 'Теперь внутри книг приложение говорит богаче, чем сама книга.',
  'settings.experiments': 'Эксперименты',
  'settings.pressExamples': 'Нажатие на пример добавляет его к вашим строкам',
  'settings.experimentsHelp': 'То, что сейчас пробуется. Это может измениться или исчезнуть.',
  'settings.pressExamplesOn': 'Теперь нажатие на пример добавляет его к вашим строкам.',
  'settings.pressExamplesOff': 'Примеры снова — просто текст.',
  'settings.progress': 'Ваш прогресс',
  'settings.progressKept':
    'Ваш прогресс хранится {place}. Экспортируйте его, чтобы сохранить копию в файл или перенести на другое устройство.',
  'settings.close': 'Закрыть',
};
/** The Russian catalogue's part for the settings sheet. */
export default settings;
