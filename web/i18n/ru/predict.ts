// Russian texts of predictions in explores: the sentence that compares a committed prediction with the true result.
import type { Catalogue } from '../catalogue';

const predict: Catalogue = {
  'predict.compare.broken':
    'В книге ошибка в этом прогнозе, поэтому сравнить его не удалось. Управление открыто: исследуйте.',
  'predict.compare.exact':
    'Ваш прогноз — {mine}, верный результат — {expected}: в точку. Теперь исследуйте и посмотрите почему.',
  'predict.compare.within':
    'Ваш прогноз — {mine}, верный результат — {expected}: достаточно близко, вы правы. Теперь исследуйте и посмотрите почему.',
  'predict.compare.offBy':
    'Ваш прогноз — {mine}, верный результат — {expected}: разница {off}. Теперь исследуйте и посмотрите, откуда она берётся.',
  'predict.compare.numberRight':
    'Ваш прогноз — {mine}, верный результат — {expected}: вы правы. Теперь исследуйте и посмотрите почему.',
  'predict.compare.numberOff':
    'Ваш прогноз — {mine}, верный результат — {expected}: ошибка на {off}. Теперь исследуйте и посмотрите, откуда берётся разница.',
  'predict.compare.numberMiss':
    'Ваш прогноз — {mine}, верный результат — {expected}. Теперь исследуйте и посмотрите, откуда берётся разница.',
  'predict.compare.choiceRight':
    'Ваш прогноз — {mine}, и так и происходит: вы правы. Теперь исследуйте и посмотрите почему.',
  'predict.compare.choiceMiss':
    'Ваш прогноз — {mine}, но верный результат — {expected}. Теперь исследуйте и посмотрите почему.',
  'predict.compare.right':
    'Ваш прогноз — {mine}, верный результат — {expected}: вы правы. Теперь исследуйте и посмотрите почему.',
  'predict.compare.miss':
    'Ваш прогноз — {mine}, но верный результат — {expected}. Теперь исследуйте и посмотрите почему.',
  'predict.form': 'Ваш прогноз: {name}',
  'predict.field': 'Ваш прогноз',
  'predict.before': 'Сначала прогноз',
  'predict.after': 'Ваш прогноз',
  'predict.commit': 'Зафиксировать прогноз',
  'predict.loading': 'Загружаем ваш прогресс…',
  'predict.busyApp':
    'Эта книга открыта в другом окне Fennwold: делайте прогноз там или закройте его, и работу продолжит это окно.',
  'predict.busy':
    'Эта книга открыта в другой вкладке: делайте прогноз там или закройте её, и работу продолжит эта вкладка.',
  'predict.unavailable': 'Сейчас прогнозы не удаётся сохранить.',
  'predict.stillLoading': 'Ваш прогресс ещё загружается. Попробуйте через мгновение.',
  'predict.empty': 'Сначала дайте прогноз.',
  'predict.saveFailed': 'Не удалось сохранить ваш прогноз. Попробуйте ещё раз.',
  'predict.youPredicted': 'Ваш прогноз',
  'predict.trueResult': 'На самом деле',
  'predict.markerCoordinates': 'Координаты метки прогноза',
  'predict.x': 'Прогноз, x',
  'predict.y': 'Прогноз, y',
  'predict.xShort': 'Прогноз x',
  'predict.yShort': 'y',
  'predict.orType': 'или введите',
  'predict.marker': 'Метка прогноза',
  'predict.onLine': 'Прогноз, место на прямой',
  'predict.onLineShort': 'Прогноз',
  'predict.row': 'Строка',
  'predict.column': 'Столбец',
};
/** The Russian catalogue's part for predictions. */
export default predict;
