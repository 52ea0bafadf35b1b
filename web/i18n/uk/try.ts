// Ukrainian texts for trying code before submitting it.
import type { Catalogue } from '../catalogue';

const tryWords: Catalogue = {
  'try.blank': 'Спершу напишіть код, а потім запустіть його.',
  'try.noRuntime': 'Ця програма поки не вміє запускати код цією мовою.',
  'try.runtimeFailed': 'Python не вдалося запустити тут, тож ваш код не виконався. Спробуйте ще раз.',
  'try.timeout': 'Ваш код працював надто довго, і його зупинено. Пошукайте цикл, який ніколи не закінчується.',
  'try.stopped': 'Код зупинився з помилкою.',
};
/** The Ukrainian catalogue's part for trying code before submitting it. */
export default tryWords;

/** The try texts that address the learner as "ти". */
export const informal: Catalogue = {
  'try.blank': 'Спершу напиши код, а потім запусти його.',
  'try.runtimeFailed': 'Python не вдалося запустити тут, тож твій код не виконався. Спробуй ще раз.',
  'try.timeout': 'Твій код працював надто довго, і його зупинено. Пошукай цикл, який ніколи не закінчується.',
};
