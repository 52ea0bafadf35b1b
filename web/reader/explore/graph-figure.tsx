// The graph or circuit of an explore: its scene at the live values, drawn again as they change,
// and a click or key on a toggling node or edge moving that part's segmented parameter on to its
// next option, which is then announced.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { createGraphView, type GraphView } from '../figures/graph-view';
import { evaluateGraph, type GraphScene } from '../figures/graph-scene';
import { sameValue } from './compile';
import type { ExploreFigureProps } from './figure-props';
import { useNowEffect } from './now-effect';

/** The graph at the explore's current values. */
export function GraphExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const view = useRef<GraphView | null>(null);
  const latest = useRef(props);
  latest.current = props;
  const { state } = props;
  const graph = state.compiled.graph;

  // A scope that fails, or values the view cannot draw, leave the last drawing standing.
  const scene = (): GraphScene | undefined => {
    const env = state.evaluation.value.env;
    if (!graph || !env) return undefined;
    const now = evaluateGraph(graph, env, words);
    return now.ok ? now.scene : undefined;
  };

  const toggle = (name: string, part: string) => {
    if (latest.current.locked) return;
    const param = state.compiled.params.find((p) => p.name === name);
    const options = param?.options;
    if (!param || !options?.length) return;
    const at = options.findIndex((o) => sameValue(o.value, state.values.value.get(name) ?? param.defaultValue));
    const next = options[(at + 1) % options.length];
    state.set(name, next.value);
    // Kept, so the readouts that follow the switch do not cut it short.
    latest.current.announce(`${part}: ${param.label ?? name} = ${next.text}`, true);
  };

  useEffect(() => {
    const now = scene();
    if (!host.current || !now) return;
    const made = createGraphView(host.current, { scene: now, words, label: props.name, onToggle: toggle });
    view.current = made;
    return () => {
      made.destroy();
      view.current = null;
    };
  }, [graph, words]);

  useNowEffect(() => {
    state.values.value;
    const now = scene();
    if (now) view.current?.update(now);
  }, [graph]);

  if (!graph) return null;
  return <div class="fenn-explore-figure fenn-explore-graph" ref={host} />;
}
