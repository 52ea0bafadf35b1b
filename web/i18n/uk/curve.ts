// Ukrainian texts of the spoken descriptions of curves.
import type { Catalogue } from '../catalogue';

const curve: Catalogue = {
  'curve.noValue': 'не має значення на цьому проміжку',
  'curve.staysAbove': 'лишається вище за верхній край графіка від {from} до {to}',
  'curve.staysOutside': 'лишається за межами графіка від {from} до {to}',
  'curve.oneBreak': ', з розривом там, де вона не має значення',
  'curve.breaks': {
    one: ', з {n} розривом там, де вона не має значення',
    few: ', з {n} розривами там, де вона не має значення',
    many: ', з {n} розривами там, де вона не має значення',
    other: ', з {n} розриву там, де вона не має значення',
  },
  'curve.afterBreak': 'після розриву, де вона не має значення, ',
  'curve.then': 'потім ',
  'curve.comesInTop': 'входить згори біля {x} і ',
  'curve.comesInBottom': 'входить знизу біля {x} і ',
  'curve.goesOffTop': ', потім виходить за верхній край біля {x}',
  'curve.goesOffBottom': ', потім виходить за нижній край біля {x}',
  'curve.at': '{y} при {x}',
  'curve.onlyAt': 'має значення лише при {x}: {y}',
  'curve.staysAt': 'дорівнює {y} від {from} до {to}',
  'curve.staysNear': 'лишається близько {y} від {from} до {to}',
  'curve.rises': 'зростає від {from} до {to}',
  'curve.falls': 'спадає від {from} до {to}',
  'curve.risesFrom': 'зростає від {from}',
  'curve.fallsFrom': 'спадає від {from}',
  'curve.toMaximum': ' до максимуму {at}',
  'curve.toMinimum': ' до мінімуму {at}',
  'curve.thenToMaximum': ', потім до максимуму {at}',
  'curve.thenToMinimum': ', потім до мінімуму {at}',
  'curve.thenRises': ', потім зростає до {to}',
  'curve.thenFalls': ', потім спадає до {to}',
  'curve.wiggles': {
    one: 'іде від {from} до {to} і змінює напрям {n} раз; найнижче {low}, найвище {high}',
    few: 'іде від {from} до {to} і змінює напрям {n} рази; найнижче {low}, найвище {high}',
    many: 'іде від {from} до {to} і змінює напрям {n} разів; найнижче {low}, найвище {high}',
    other: 'іде від {from} до {to} і змінює напрям {n} раза; найнижче {low}, найвище {high}',
  },
  'curve.equationNone': 'у цьому вікні кривої немає: обидві частини тут ніде не рівні',
  'curve.equationClosed': 'замкнена крива, x від {x0} до {x1}, y від {y0} до {y1}',
  'curve.equationOpen': 'крива, x від {x0} до {x1}, y від {y0} до {y1}',
  'curve.equationPieces': {
    one: '{n} частина: {list}',
    few: '{n} частини: {list}',
    many: '{n} частин: {list}',
    other: '{n} частини: {list}',
  },
};
/** The Ukrainian catalogue's part for texts of the spoken descriptions of curves. */
export default curve;
