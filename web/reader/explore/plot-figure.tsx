// The function plot of an explore: its curves recomputed from the live values on the axes fitted
// once at compile time, a marker per x parameter that sets it when dragged, and the curves held
// back (with a note under the plot) until the prediction is committed.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { renderTexInto } from '../answering/plane-marker';
import { createPlot, type Plot, type PlotMarker } from '../figures/plot';
import type { PlotModel } from '../figures/plot-model';
import type { ExploreFigureProps } from './figure-props';
import { useNowEffect } from './now-effect';

/** The plot with the curves of the explore's current values. */
export function PlotExploreFigure(props: ExploreFigureProps) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const plot = useRef<Plot | null>(null);
  const { state } = props;
  // The signal effect below is made once; it reads the latest props through this.
  const latest = useRef(props);
  latest.current = props;
  const model = state.compiled.plot;
  const hiddenText = words.t('explore.hiddenCurves');

  const markerOf = (m: PlotModel): PlotMarker | undefined =>
    m.marker ? { ...m.marker, disabled: latest.current.locked, valueText: (x, y) => m.valueText(x, y) } : undefined;

  // What the plot shows at the current values: nothing of the curves or show items while they are held back.
  const shown = (m: PlotModel) => {
    const values = state.values.value;
    if (latest.current.hidden)
      return {
        curves: [],
        items: [],
        legend: [],
        markers: [],
        description: hiddenText,
        markerY: undefined,
        markerCurve: undefined,
      };
    const c = m.curves(values);
    const shows = m.items(values);
    return {
      curves: c.curves,
      items: shows.items,
      legend: shows.legend,
      markers: shows.markers,
      description: [c.description, shows.description].filter(Boolean).join(' '),
      markerY: m.markerAt(values).y,
      markerCurve: c.markerCurve,
    };
  };
  /** The show items' markers on sliders, as the plot draws them. */
  const extraMarkers = (m: PlotModel, now: ReturnType<typeof shown>) =>
    m.extraMarkers.map((spec) => {
      const at = now.markers.find((k) => k.id === spec.id);
      return {
        ...spec,
        ...(at ? { value: Math.min(spec.max, Math.max(spec.min, at.x)) } : {}),
        ...(at?.y !== undefined ? { y: at.y } : {}),
        ...(at ? { curve: at.curve } : {}),
        disabled: latest.current.locked,
        valueText: (x: number, y: number | undefined) => m.markerText(spec.id, x, y),
      };
    });

  useEffect(() => {
    if (!host.current || !model) return;
    const now = shown(model);
    const marker = markerOf(model);
    const made = createPlot(host.current, {
      x: model.xAxis,
      y: model.yAxis,
      curves: now.curves,
      items: now.items,
      legend: now.legend,
      markers: extraMarkers(model, now),
      description: now.description,
      ...(marker ? { marker } : {}),
      ...(now.markerY !== undefined ? { markerY: now.markerY } : {}),
      ...(now.markerCurve !== undefined ? { markerCurve: now.markerCurve } : {}),
      valueText: (x, y) => model.valueText(x, y),
      label: `${props.name}: ${model.label}`,
      words,
      renderMath: renderTexInto,
      announce: (text) => latest.current.announce(text),
      onChange: (id, x) => state.set(id, model.paramValue(x, id)),
    });
    plot.current = made;
    return () => {
      made.destroy();
      plot.current = null;
    };
  }, [model, words]);

  // The curves and the marker follow every committed change of values.
  useNowEffect(() => {
    state.values.value;
    const p = plot.current;
    if (!p || !model) return;
    const now = shown(model);
    p.update({
      curves: now.curves,
      items: now.items,
      legend: now.legend,
      markers: now.markers.map((k) => ({ id: k.id, curve: k.curve, ...(k.y !== undefined ? { y: k.y } : {}) })),
      description: now.description,
      ...(now.markerY !== undefined ? { markerY: now.markerY } : {}),
      ...(now.markerCurve !== undefined ? { markerCurve: now.markerCurve } : {}),
    });
    const x = model.markerAt(state.values.value).x;
    if (model.marker && Number.isFinite(x) && p.getMarkerValue() !== x) p.setMarkerValue(x);
    for (const k of now.markers)
      if (k.id !== model.marker?.id && Number.isFinite(k.x) && p.getMarkerValue(k.id) !== k.x)
        p.setMarkerValue(k.x, k.id);
  }, [model]);

  useEffect(() => {
    const p = plot.current;
    if (!p || !model) return;
    p.setDisabled(props.locked);
    const now = shown(model);
    p.update({ curves: now.curves, items: now.items, legend: now.legend, description: now.description });
  }, [props.locked, props.hidden]);

  if (!model) return null;
  return (
    <div class="fenn-explore-figure fenn-explore-plot">
      <div ref={host} />
      {props.hidden ? <p class="fenn-explore-hidden">{hiddenText}</p> : null}
    </div>
  );
}
