// Russian texts of graph and circuit views.
import type { Catalogue } from '../catalogue';

const graph: Catalogue = {
  'graph.graph': 'Граф с {nodes} ({names}) и {edges}{list}.',
  'graph.circuit': 'Схема с {nodes} ({names}) и {edges}{list}.',
  'graph.nodes': { one: '{n} вершиной', few: '{n} вершинами', many: '{n} вершинами', other: '{n} вершинами' },
  'graph.parts': { one: '{n} элементом', few: '{n} элементами', many: '{n} элементами', other: '{n} элементами' },
  'graph.edges': { one: '{n} ребром', few: '{n} рёбрами', many: '{n} рёбрами', other: '{n} рёбрами' },
  'graph.wires': { one: '{n} проводом', few: '{n} проводами', many: '{n} проводами', other: '{n} проводами' },
  'graph.edge': 'от {from} до {to}',
  'graph.absent': 'отсутствует',
  'graph.present': 'есть',
  'graph.highlighted': 'выделено',
  'graph.wire': 'провод от {from} к {to}',
  'graph.wireCarries': 'провод от {from} к {to} передаёт {value}',
};
/** The Russian catalogue's part for graph and circuit views. */
export default graph;
