// Russian texts of the spoken descriptions of curves.
import type { Catalogue } from '../catalogue';

const curve: Catalogue = {
  'curve.noValue': 'не имеет значения на этом промежутке',
  'curve.staysAbove': 'остаётся выше верхнего края графика от {from} до {to}',
  'curve.staysOutside': 'остаётся за пределами графика от {from} до {to}',
  'curve.oneBreak': ', с разрывом там, где у неё нет значения',
  'curve.breaks': {
    one: ', с {n} разрывом там, где у неё нет значения',
    few: ', с {n} разрывами там, где у неё нет значения',
    many: ', с {n} разрывами там, где у неё нет значения',
    other: ', с {n} разрыва там, где у неё нет значения',
  },
  'curve.afterBreak': 'после разрыва, где у неё нет значения, ',
  'curve.then': 'затем ',
  'curve.comesInTop': 'входит сверху около {x} и ',
  'curve.comesInBottom': 'входит снизу около {x} и ',
  'curve.goesOffTop': ', затем уходит за верхний край около {x}',
  'curve.goesOffBottom': ', затем уходит за нижний край около {x}',
  'curve.at': '{y} при {x}',
  'curve.onlyAt': 'имеет значение только при {x}: {y}',
  'curve.staysAt': 'равна {y} от {from} до {to}',
  'curve.staysNear': 'остаётся около {y} от {from} до {to}',
  'curve.rises': 'возрастает от {from} до {to}',
  'curve.falls': 'убывает от {from} до {to}',
  'curve.risesFrom': 'возрастает от {from}',
  'curve.fallsFrom': 'убывает от {from}',
  'curve.toMaximum': ' до максимума {at}',
  'curve.toMinimum': ' до минимума {at}',
  'curve.thenToMaximum': ', затем до максимума {at}',
  'curve.thenToMinimum': ', затем до минимума {at}',
  'curve.thenRises': ', затем возрастает до {to}',
  'curve.thenFalls': ', затем убывает до {to}',
  'curve.wiggles': {
    one: 'идёт от {from} до {to} и меняет направление {n} раз; ниже всего {low}, выше всего {high}',
    few: 'идёт от {from} до {to} и меняет направление {n} раза; ниже всего {low}, выше всего {high}',
    many: 'идёт от {from} до {to} и меняет направление {n} раз; ниже всего {low}, выше всего {high}',
    other: 'идёт от {from} до {to} и меняет направление {n} раза; ниже всего {low}, выше всего {high}',
  },
  'curve.equationNone': 'в этом окне кривой нет: обе части здесь нигде не равны',
  'curve.equationClosed': 'замкнутая кривая, x от {x0} до {x1}, y от {y0} до {y1}',
  'curve.equationOpen': 'кривая, x от {x0} до {x1}, y от {y0} до {y1}',
  'curve.equationPieces': {
    one: '{n} часть: {list}',
    few: '{n} части: {list}',
    many: '{n} частей: {list}',
    other: '{n} части: {list}',
  },
};
/** The Russian catalogue's part for texts of the spoken descriptions of curves. */
export default curve;
