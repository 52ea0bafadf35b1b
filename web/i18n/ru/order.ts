// Russian texts of the order answer field.
import type { Catalogue } from '../catalogue';

const order: Catalogue = {
  'order.putInOrder': ' (расположите элементы в правильном порядке)',
  'order.help':
    'Перетащите элемент за маркер или наведите фокус на маркер и нажимайте стрелку вверх или вниз, чтобы переместить его (Home и End переносят его в начало или в конец){indent}{leave}. Или воспользуйтесь кнопками рядом.{notAll}',
  'order.helpIndent': '; стрелки вправо и влево меняют отступ',
  'order.helpLeave': '; Delete убирает его',
  'order.helpNotAll': ' Некоторые элементы лишние: уберите их.',
  'order.draggable': 'перетаскиваемый элемент',
  'order.item': '{label}, место {k} из {n}{indented}',
  'order.indentedN': ', отступ {n}',
  'order.moveUp': 'Выше: {label}',
  'order.moveDown': 'Ниже: {label}',
  'order.outdent': 'Уменьшить отступ: {label}',
  'order.indent': 'Увеличить отступ: {label}',
  'order.leaveOut': 'Убрать',
  'order.leaveOutLabel': 'Убрать: {label}',
  'order.leftOut': 'Убранные',
  'order.nothingLeft': 'Пока ничего не убрано.',
  'order.putBack': 'Вернуть',
  'order.putBackLabel': 'Вернуть: {label}',
  'order.movedTo': '{name}: теперь на месте {k} из {n}.',
  'order.indented': {
    one: '{name}: отступ {n} шаг.',
    few: '{name}: отступ {n} шага.',
    many: '{name}: отступ {n} шагов.',
    other: '{name}: отступ {n} шага.',
  },
  'order.leftOutSaid': '{name}: убрано.',
  'order.putBackSaid': '{name}: возвращено, на месте {k} из {n}.',
};
/** The Russian catalogue's part for texts of the order answer field. */
export default order;
