// One cell chart as a self-contained SVG picture and its spoken description. The picture has fixed
// colours on a white card, so it reads the same in both schemes and when saved; every text is
// cleaned and escaped, every number rounded to two decimals.
import type { Words } from '../../i18n/words';
import { axisExponent, axisRange } from '../figures/curves';
import { describeCurve } from '../figures/describe-curve';
import { niceStep, ticks, type Point } from '../figures/numbers';
import { CURVE_DASHES, superscriptDigits, tickText } from '../figures/plot-layout';
import { cleanText, type BarSeries, type CellChart, type ChartSeries, type XySeries } from './chart-data';

/** What a chart is drawn with. */
export interface CellChartOptions {
  readonly width?: number;
  readonly words: Words;
  readonly fontFamily?: string;
}

/** A drawn chart. */
export interface RenderedCellChart {
  readonly svg: string;
  readonly width: number;
  readonly height: number;
  readonly description: string;
}

/** Series colours by index (mod 6), then the ink, the zero line and the other grid lines. */
export const CHART_COLOURS = Object.freeze({
  series: Object.freeze(['#1f4e9c', '#b3541e', '#2f7d4f', '#7a3e9d', '#a3243b', '#4a4a4a']),
  ink: '#222222',
  zero: '#8a8a8a',
  grid: '#e6e6e6',
  background: '#ffffff',
});

/** The marks of point series, in turn. */
const MARKS = ['circle', 'square', 'triangle', 'diamond', 'cross', 'plus'] as const;
type Mark = (typeof MARKS)[number];

const colourOf = (i: number) => CHART_COLOURS.series[i % 6];
const r2 = (x: number): string => String(Math.round(x * 100) / 100 || 0);
const esc = (text: string): string =>
  cleanText(text).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]!);

/** The FNV-1a 32-bit hash of a text's UTF-16 code units, in base 36. */
export function chartHash(text: string): string {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h.toString(36);
}

/** The runs of a line or point series: split wherever x or y is missing or not finite. */
export function seriesRuns(s: XySeries): Point[][] {
  const runs: Point[][] = [];
  let run: Point[] = [];
  for (let i = 0; i < s.x.length; i++) {
    const x = s.x[i];
    const y = s.y[i];
    if (y === null || !Number.isFinite(x) || !Number.isFinite(y)) {
      if (run.length > 0) runs.push(run);
      run = [];
      continue;
    }
    run.push({ x, y });
  }
  if (run.length > 0) runs.push(run);
  return runs;
}

/** A number as the description says it: exponent form for very large or small magnitudes. */
export function spokenChartNumber(x: number, words: Pick<Words, 'number'>): string {
  const a = Math.abs(x);
  let text: string;
  if (a >= 1e5 || (a < 0.001 && a !== 0)) {
    const [m, e] = x.toExponential(2).split('e');
    text = `${Number(m)} × 10${superscriptDigits(Number(e))}`;
  } else text = String(Number(x.toPrecision(4)));
  return words.number(text.replace(/^-/, '\u2212'));
}

const isBars = (s: ChartSeries): s is BarSeries => s.kind === 'bars';

/** A mark of a point series, `size` its half-width. */
function markSvg(mark: Mark, x: number, y: number, size: number, colour: string): string {
  const stroke = `fill="none" stroke="${colour}" stroke-width="1.4"`;
  switch (mark) {
    case 'circle':
      return `<circle cx="${r2(x)}" cy="${r2(y)}" r="${r2(size)}" fill="${colour}"/>`;
    case 'square':
      return `<rect x="${r2(x - size)}" y="${r2(y - size)}" width="${r2(2 * size)}" height="${r2(2 * size)}" ${stroke}/>`;
    case 'triangle':
      return `<path d="M${r2(x)} ${r2(y - size)}L${r2(x + size)} ${r2(y + size)}L${r2(x - size)} ${r2(y + size)}Z" fill="${colour}"/>`;
    case 'diamond':
      return `<path d="M${r2(x)} ${r2(y - size)}L${r2(x + size)} ${r2(y)}L${r2(x)} ${r2(y + size)}L${r2(x - size)} ${r2(y)}Z" ${stroke}/>`;
    case 'cross':
      return `<path d="M${r2(x - size)} ${r2(y - size)}L${r2(x + size)} ${r2(y + size)}M${r2(x + size)} ${r2(y - size)}L${r2(x - size)} ${r2(y + size)}" ${stroke}/>`;
    case 'plus':
      return `<path d="M${r2(x - size)} ${r2(y)}L${r2(x + size)} ${r2(y)}M${r2(x)} ${r2(y - size)}L${r2(x)} ${r2(y + size)}" ${stroke}/>`;
  }
}

/** A slot label cut to 11 characters and "…" when it is longer than 12. */
const slotLabel = (text: string): string => {
  const chars = [...text];
  return chars.length > 12 ? `${chars.slice(0, 11).join('')}…` : text;
};

/** Draws a chart and describes it. */
export function renderCellChart(chart: CellChart, options: CellChartOptions): RenderedCellChart {
  const width = options.width ?? 480;
  const words = options.words;
  const font = options.fontFamily ?? 'Helvetica, Arial, sans-serif';
  const k = width / 480;
  const base = 11 * k;
  const bars = chart.series.some(isBars);
  const xy = chart.series.filter((s): s is XySeries => !isBars(s));
  const barSeries = chart.series.filter(isBars);
  const runs = xy.map(seriesRuns);

  // Ranges and ticks.
  const ys: number[] = runs.flat(2).map((p) => p.y);
  if (bars) ys.push(0, ...barSeries.flatMap((s) => s.values));
  const yr = axisRange(ys, 5);
  const slots = Math.max(1, ...barSeries.map((s) => s.labels.length));
  let x0: number;
  let x1: number;
  if (bars) [x0, x1] = [0, slots];
  else {
    const xs = runs.flat(2).map((p) => p.x);
    if (xs.length === 0) [x0, x1] = [0, 1];
    else {
      x0 = Math.min(...xs);
      x1 = Math.max(...xs);
      if (x0 === x1) [x0, x1] = [x0 - 1, x1 + 1];
    }
  }
  const yStep = niceStep(yr.hi - yr.lo, 5);
  const yTicks = ticks(yr.lo, yr.hi, yStep);
  const yExp = axisExponent(yr.lo, yr.hi);
  const xStep = niceStep(x1 - x0, 6);
  const xTicks = bars ? [] : ticks(x0, x1, xStep);
  const xExp = bars ? 0 : axisExponent(x0, x1);
  const yTickTexts = yTicks.map((v) => tickText(v, yStep, yExp, words));
  const xTickTexts = xTicks.map((v) => tickText(v, xStep, xExp, words));

  // Layout, top to bottom.
  const titleBand = chart.title ? 22 * k : 6 * k;
  const yTitleBand = chart.y || yExp !== 0 ? 16 * k : 0;
  const plotTop = titleBand + yTitleBand + 4 * k;
  const plotH = 0.5 * width;
  const plotBottom = plotTop + plotH;
  const xTickBand = bars ? 18 * k : 16 * k;
  const xTitleBand = chart.x || xExp !== 0 ? 16 * k : 0;
  const legendShown = chart.series.some((s) => s.label !== undefined) || chart.series.length > 1;
  const legendTop = plotBottom + xTickBand + xTitleBand;
  const legendBand = legendShown ? 16 * k * chart.series.length + 6 * k : 0;
  const height = legendTop + legendBand + 8 * k;
  const longest = Math.max(0, ...yTickTexts.map((t) => [...t].length));
  const left = 10 * k + 0.6 * base * longest;
  const right = width - 14 * k;
  const plotW = right - left;
  const sx = (x: number) => left + ((x - x0) / (x1 - x0)) * plotW;
  const sy = (y: number) => plotBottom - ((y - yr.lo) / (yr.hi - yr.lo)) * plotH;
  const text = (x: number, y: number, body: string, attrs = '') =>
    `<text x="${r2(x)}" y="${r2(y)}"${attrs ? ` ${attrs}` : ''}>${esc(body)}</text>`;

  const out: string[] = [];
  out.push(
    `<rect x="0" y="0" width="${r2(width)}" height="${r2(height)}" rx="${r2(6 * k)}" fill="${CHART_COLOURS.background}"/>`,
  );
  if (chart.title)
    out.push(
      text(width / 2, 16 * k, chart.title, `text-anchor="middle" font-size="${r2(1.1 * base)}" font-weight="600"`),
    );

  // Grid, y ticks and titles, axes.
  yTicks.forEach((v, i) => {
    const y = sy(v);
    const zero = Math.abs(v) < 1e-12;
    out.push(
      `<line x1="${r2(left)}" y1="${r2(y)}" x2="${r2(right)}" y2="${r2(y)}" stroke="${zero ? CHART_COLOURS.zero : CHART_COLOURS.grid}" stroke-width="${r2(k)}"/>`,
    );
    out.push(text(left - 5 * k, y + 0.35 * base, yTickTexts[i], 'text-anchor="end"'));
  });
  const scaled = (name: string | undefined, exp: number) =>
    `${name ?? ''}${exp !== 0 ? `${name ? ' ' : ''}(×10${superscriptDigits(exp)})` : ''}`;
  if (yTitleBand > 0) out.push(text(left, plotTop - 6 * k, scaled(chart.y, yExp), 'font-style="italic"'));
  const axis = `stroke="${CHART_COLOURS.ink}" stroke-width="${r2(k)}"`;
  out.push(`<line x1="${r2(left)}" y1="${r2(plotBottom)}" x2="${r2(right)}" y2="${r2(plotBottom)}" ${axis}/>`);
  out.push(`<line x1="${r2(left)}" y1="${r2(plotTop)}" x2="${r2(left)}" y2="${r2(plotBottom)}" ${axis}/>`);
  if (!bars) {
    xTicks.forEach((v, i) => {
      const x = sx(v);
      out.push(`<line x1="${r2(x)}" y1="${r2(plotBottom)}" x2="${r2(x)}" y2="${r2(plotBottom + 4 * k)}" ${axis}/>`);
      out.push(text(x, plotBottom + 4 * k + base, xTickTexts[i], 'text-anchor="middle"'));
    });
  }
  if (xTitleBand > 0)
    out.push(
      text(
        (left + right) / 2,
        plotBottom + xTickBand + 12 * k,
        scaled(chart.x, xExp),
        'text-anchor="middle" font-style="italic"',
      ),
    );

  // The clip over the plot, named by the chart's data alone.
  const clip = `cc-${chartHash(JSON.stringify(chart))}`;
  out.push(
    `<clipPath id="${clip}"><rect x="${r2(left)}" y="${r2(plotTop - 2 * k)}" width="${r2(plotW)}" height="${r2(plotH + 4 * k)}"/></clipPath>`,
  );

  if (bars) {
    const slot = plotW / slots;
    const share = (0.75 * slot) / barSeries.length;
    const lo = Math.max(yr.lo, Math.min(yr.hi, 0));
    barSeries.forEach((s, si) => {
      const colour = colourOf(si);
      const opacity = si % 2 === 0 ? 0.85 : 0.5;
      s.values.forEach((v, j) => {
        const held = Math.max(yr.lo, Math.min(yr.hi, v));
        const x = left + j * slot + 0.125 * slot + si * share + 0.04 * share;
        const top = Math.min(sy(held), sy(lo));
        const h = Math.abs(sy(held) - sy(lo));
        out.push(
          `<rect x="${r2(x)}" y="${r2(top)}" width="${r2(0.92 * share)}" height="${r2(h)}" fill="${colour}" fill-opacity="${opacity}" stroke="${colour}" stroke-width="${r2(k)}" clip-path="url(#${clip})"/>`,
        );
      });
    });
    // Slot labels from the longest series, every n-th so that they never collide.
    const labels = barSeries.reduce((a, s) => (s.labels.length > a.length ? s.labels : a), [] as readonly string[]);
    const shown = labels.map(slotLabel);
    const widest = Math.max(0, ...shown.map((t) => 0.56 * base * [...t].length + 2));
    let stride = 1;
    while (stride < labels.length && widest + 0.6 * base > stride * slot) stride++;
    const every = Math.max(Math.round(niceStep(labels.length, 12)) || 1, stride);
    shown.forEach((t, j) => {
      if (j % every === 0)
        out.push(text(left + (j + 0.5) * slot, plotBottom + 4 * k + base, t, 'text-anchor="middle"'));
    });
  } else {
    let pointIndex = 0;
    xy.forEach((s, si) => {
      const colour = colourOf(chart.series.indexOf(s));
      if (s.kind === 'line') {
        const dash = CURVE_DASHES[si % 6]
          .split(' ')
          .filter(Boolean)
          .map((d) => r2(Number(d) * k))
          .join(' ');
        for (const run of runs[si]) {
          if (run.length === 1) {
            out.push(
              `<circle cx="${r2(sx(run[0].x))}" cy="${r2(sy(run[0].y))}" r="${r2(2 * k)}" fill="${colour}" clip-path="url(#${clip})"/>`,
            );
            continue;
          }
          const points = run.map((p) => `${r2(sx(p.x))},${r2(sy(p.y))}`).join(' ');
          out.push(
            `<polyline points="${points}" fill="none" stroke="${colour}" stroke-width="${r2(2 * k)}" stroke-linejoin="round" stroke-linecap="round"${dash ? ` stroke-dasharray="${dash}"` : ''} clip-path="url(#${clip})"/>`,
          );
        }
      } else {
        const mark = MARKS[pointIndex++ % 6];
        for (const p of runs[si].flat())
          if (p.y >= yr.lo && p.y <= yr.hi) out.push(markSvg(mark, sx(p.x), sy(p.y), 3 * k, colour));
      }
    });
  }

  // The legend: one row per series.
  if (legendShown) {
    let pointIndex = 0;
    let lineIndex = 0;
    chart.series.forEach((s, i) => {
      const y = legendTop + 6 * k + 16 * k * i + 8 * k;
      const colour = colourOf(i);
      const x = left;
      if (s.kind === 'line') {
        const dash = CURVE_DASHES[lineIndex++ % 6]
          .split(' ')
          .filter(Boolean)
          .map((d) => r2(Number(d) * k))
          .join(' ');
        out.push(
          `<line x1="${r2(x)}" y1="${r2(y)}" x2="${r2(x + 26 * k)}" y2="${r2(y)}" stroke="${colour}" stroke-width="${r2(2 * k)}" stroke-linecap="round"${dash ? ` stroke-dasharray="${dash}"` : ''}/>`,
        );
      } else if (s.kind === 'points') out.push(markSvg(MARKS[pointIndex++ % 6], x + 13 * k, y, 3 * k, colour));
      else
        out.push(
          `<rect x="${r2(x + 7 * k)}" y="${r2(y - 5 * k)}" width="${r2(12 * k)}" height="${r2(10 * k)}" fill="${colour}" fill-opacity="${i % 2 === 0 ? 0.85 : 0.5}" stroke="${colour}"/>`,
        );
      out.push(text(x + 32 * k, y + 0.35 * base, s.label ?? words.t('cellChart.series', { n: i + 1 })));
    });
  }

  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${r2(width)}" height="${r2(height)}" viewBox="0 0 ${r2(width)} ${r2(height)}" style="display:block;max-width:100%;height:auto" font-family="${esc(font)}" font-size="${r2(base)}" fill="${CHART_COLOURS.ink}">` +
    out.join('') +
    '</svg>';
  return { svg, width, height, description: describeCellChart(chart, words, runs, yr) };
}

/** The chart's spoken description: its title, then a sentence per series. */
function describeCellChart(
  chart: CellChart,
  words: Words,
  runs: readonly Point[][][],
  yr: { readonly lo: number; readonly hi: number },
): string {
  const n = (x: number) => spokenChartNumber(x, words);
  const xName = chart.x ?? 'x';
  const yName = chart.y ?? 'y';
  const several = chart.series.length > 1;
  const sentences = [chart.title ? words.t('cellChart.titled', { title: chart.title }) : words.t('cellChart.untitled')];
  let xyIndex = 0;
  chart.series.forEach((s, i) => {
    const name = s.label ?? (several ? words.t('cellChart.series', { n: i + 1 }) : undefined);
    const prefix = name !== undefined ? `${name}: ` : '';
    if (s.kind === 'bars') {
      const shown = s.labels.slice(0, 20).map((label, j) => `${label} ${n(s.values[j])}`);
      const more = s.labels.length > 20 ? words.t('cellChart.andMore', { n: s.labels.length - 20 }) : '';
      sentences.push(prefix + words.t('cellChart.bars', { list: shown.join(', '), more }));
      return;
    }
    const sRuns = runs[xyIndex++];
    if (s.kind === 'points') {
      const all = sRuns.flat();
      if (all.length === 0) {
        sentences.push(prefix + words.t('cellChart.noPoints'));
        return;
      }
      const xs = all.map((p) => p.x);
      const ys = all.map((p) => p.y);
      sentences.push(
        prefix +
          words.t('cellChart.points', {
            points: words.t('cellChart.pointCount', { n: all.length }),
            x: xName,
            x0: n(Math.min(...xs)),
            x1: n(Math.max(...xs)),
            y: yName,
            y0: n(Math.min(...ys)),
            y1: n(Math.max(...ys)),
          }),
      );
      return;
    }
    const shape = describeCurve(sRuns, { x: (v) => `${xName} ${n(v)}`, y: n }, yr, words);
    sentences.push(
      name !== undefined
        ? words.t('cellChart.namedLine', { name, y: yName, shape })
        : words.t('cellChart.line', { y: yName, shape }),
    );
  });
  return sentences.join(' ');
}
