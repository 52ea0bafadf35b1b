// Ukrainian texts of graph and circuit views.
import type { Catalogue } from '../catalogue';

const graph: Catalogue = {
  'graph.graph': 'Граф із {nodes} ({names}) і {edges}{list}.',
  'graph.circuit': 'Схема з {nodes} ({names}) і {edges}{list}.',
  'graph.nodes': { one: '{n} вершиною', few: '{n} вершинами', many: '{n} вершинами', other: '{n} вершинами' },
  'graph.parts': { one: '{n} елементом', few: '{n} елементами', many: '{n} елементами', other: '{n} елементами' },
  'graph.edges': { one: '{n} ребром', few: '{n} ребрами', many: '{n} ребрами', other: '{n} ребрами' },
  'graph.wires': { one: '{n} проводом', few: '{n} проводами', many: '{n} проводами', other: '{n} проводами' },
  'graph.edge': 'від {from} до {to}',
  'graph.absent': 'відсутнє',
  'graph.present': 'присутнє',
  'graph.highlighted': 'виділене',
  'graph.wire': 'провід від {from} до {to}',
  'graph.wireCarries': 'провід від {from} до {to} передає {value}',
};
/** The Ukrainian catalogue's part for graph and circuit views. */
export default graph;
