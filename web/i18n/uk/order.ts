// Ukrainian texts of the order answer field.
import type { Catalogue } from '../catalogue';

const order: Catalogue = {
  'order.putInOrder': ' (розташуйте елементи в правильному порядку)',
  'order.help':
    'Перетягніть елемент за маркер або наведіть фокус на маркер і натискайте стрілку вгору чи вниз, щоб перемістити його (Home і End переносять його на початок або в кінець){indent}{leave}. Або скористайтеся кнопками поруч.{notAll}',
  'order.helpIndent': '; стрілки вправо й уліво змінюють відступ',
  'order.helpLeave': '; Delete прибирає його',
  'order.helpNotAll': ' Деякі елементи зайві: приберіть їх.',
  'order.draggable': 'елемент, який можна перетягнути',
  'order.item': '{label}, місце {k} з {n}{indented}',
  'order.indentedN': ', відступ {n}',
  'order.moveUp': 'Вище: {label}',
  'order.moveDown': 'Нижче: {label}',
  'order.outdent': 'Зменшити відступ: {label}',
  'order.indent': 'Збільшити відступ: {label}',
  'order.leaveOut': 'Прибрати',
  'order.leaveOutLabel': 'Прибрати: {label}',
  'order.leftOut': 'Прибрані',
  'order.nothingLeft': 'Поки нічого не прибрано.',
  'order.putBack': 'Повернути',
  'order.putBackLabel': 'Повернути: {label}',
  'order.movedTo': '{name}: тепер на місці {k} з {n}.',
  'order.indented': {
    one: '{name}: відступ {n} крок.',
    few: '{name}: відступ {n} кроки.',
    many: '{name}: відступ {n} кроків.',
    other: '{name}: відступ {n} кроку.',
  },
  'order.leftOutSaid': '{name}: прибрано.',
  'order.putBackSaid': '{name}: повернуто, на місці {k} з {n}.',
};
/** The Ukrainian catalogue's part for texts of the order answer field. */
export default order;

/** The same texts in the familiar address. */
export const informal: Catalogue = {
  'order.putInOrder': ' (розташуй елементи в правильному порядку)',
  'order.help':
    'Перетягни елемент за маркер або наведи фокус на маркер і натискай стрілку вгору чи вниз, щоб перемістити його (Home і End переносять його на початок або в кінець){indent}{leave}. Або скористайся кнопками поруч.{notAll}',
  'order.helpNotAll': ' Деякі елементи зайві: прибери їх.',
};
