// The histogram or bar chart of an explore: drawn at the live values on the axis fitted once at
// compile time, its slider markers setting their parameters when dragged, and the bars held back
// (with a note under the chart) until the prediction is committed.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { createChart, type Chart } from '../figures/chart';
import type { ExploreFigureProps } from './figure-props';
import { useNowEffect } from './now-effect';

/** The chart at the explore's current values. */
export function ChartExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const chart = useRef<Chart | null>(null);
  const { state } = props;
  const latest = useRef(props);
  latest.current = props;
  const compiled = state.compiled.chart;
  const hiddenText = words.t('explore.hiddenBars');

  // The drawing at the current values; a scope that fails draws no bars rather than stopping.
  const drawing = () => {
    const env = state.evaluation.value.env;
    return env && compiled ? compiled.model.drawAt(env) : undefined;
  };

  useEffect(() => {
    const now = drawing();
    if (!host.current || !compiled || !now) return;
    const made = createChart(host.current, {
      drawing: now,
      axis: compiled.axis,
      ...(compiled.model.xTitle ? { xTitle: compiled.model.xTitle } : {}),
      ...(compiled.model.yTitle ? { yTitle: compiled.model.yTitle } : {}),
      label: `${props.name}: ${compiled.label}`,
      markers: compiled.markers,
      disabled: props.locked,
      ...(props.hidden ? { hiddenText } : {}),
      words,
      onChange: (id, value) => state.set(id, compiled.paramValue(id, value)),
      announce: (text) => latest.current.announce(text),
    });
    chart.current = made;
    return () => {
      made.destroy();
      chart.current = null;
    };
  }, [compiled, words]);

  // The chart follows every committed change of values.
  useNowEffect(() => {
    state.values.value;
    const now = drawing();
    if (now) chart.current?.update(now, latest.current.hidden ? hiddenText : undefined);
  }, [compiled]);

  useEffect(() => {
    const c = chart.current;
    if (!c) return;
    c.setDisabled(props.locked);
    const now = drawing();
    if (now) c.update(now, props.hidden ? hiddenText : undefined);
  }, [props.locked, props.hidden]);

  if (!compiled) return null;
  return (
    <div class="fenn-explore-figure fenn-explore-chart">
      <div ref={host} />
      {props.hidden ? <p class="fenn-explore-hidden">{hiddenText}</p> : null}
    </div>
  );
}
