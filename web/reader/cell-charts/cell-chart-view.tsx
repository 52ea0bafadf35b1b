// The charts a run made, under its output: each drawn once per run as a picture with its spoken
// description as its name. A chart whose data cannot be read is left out.
import { useMemo } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { readCellChart } from './chart-data';
import { renderCellChart } from './render-cell-chart';

/** The charts of one run. */
export function CellChartList(props: { readonly charts: readonly unknown[] }) {
  const words = useWords();
  const drawn = useMemo(
    () =>
      props.charts
        .map(readCellChart)
        .filter((c): c is NonNullable<typeof c> => c !== undefined)
        .map((c) => renderCellChart(c, { words })),
    [props.charts, words],
  );
  if (drawn.length === 0) return null;
  return (
    <div class="fenn-cell-charts">
      {drawn.map((c, i) => (
        <figure
          key={i}
          class="fenn-cell-chart"
          role="img"
          aria-label={c.description}
          data-chart={i + 1}
          style={{ margin: '0.75rem 0 0', maxWidth: `${c.width}px` }}
          // The markup is made by the renderer, which escapes every text it was handed.
          dangerouslySetInnerHTML={{ __html: c.svg }}
        />
      ))}
    </div>
  );
}
