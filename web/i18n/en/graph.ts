// Texts of graph and circuit views.
import type { Catalogue } from '../catalogue';

const graph: Catalogue = {
  'graph.graph': 'A graph with {nodes} ({names}) and {edges}{list}.',
  'graph.circuit': 'A circuit with {nodes} ({names}) and {edges}{list}.',
  'graph.nodes': { one: '{n} node', other: '{n} nodes' },
  'graph.parts': { one: '{n} part', other: '{n} parts' },
  'graph.edges': { one: '{n} edge', other: '{n} edges' },
  'graph.wires': { one: '{n} wire', other: '{n} wires' },
  'graph.edge': '{from} to {to}',
  'graph.absent': 'absent',
  'graph.present': 'present',
  'graph.highlighted': 'highlighted',
  'graph.wire': 'wire from {from} to {to}',
  'graph.wireCarries': 'wire from {from} to {to} carries {value}',
};
/** The English catalogue's part for graph and circuit views. */
export default graph;
