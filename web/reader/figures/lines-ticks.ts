// The ticks of a number line or a tape's scale: major ticks only for young readers, marks of 1/d
// on lines in fractions, a given tick step, or nice labelled steps with minor ticks between.
import type { Words } from '../../i18n/words';
import { niceStep } from './numbers';
import { fractionParts, lineValueText, majorStep, round12, textWidth, wantsMixed } from './lines-text';

/** One tick: its value, its level (0 labelled and longest, 1 middle, 2 shortest) and its label. */
export interface Tick {
  readonly value: number;
  readonly level: 0 | 1 | 2;
  readonly label?: string;
}

/** What the tick rules read of an axis. */
export interface TickAxis {
  readonly lo: number;
  readonly hi: number;
  /** The axis's length in pixels. */
  readonly length: number;
  readonly fractions?: number;
  readonly tickStep?: number;
  /** The learner's presentation asks for major ticks only. */
  readonly major: boolean;
}

const MAX_TICKS = 600;

/** Every multiple of step in [lo, hi], or undefined beyond the tick cap. */
function multiples(lo: number, hi: number, step: number): number[] | undefined {
  if (!(step > 0)) return undefined;
  const first = Math.ceil(lo / step - 1e-9);
  const last = Math.floor(hi / step + 1e-9);
  if (last - first + 1 > MAX_TICKS) return undefined;
  const out: number[] = [];
  for (let k = first; k <= last; k++) out.push(round12(k * step));
  return out;
}

const firstOf = (choices: readonly number[], ok: (u: number) => boolean): number =>
  choices.find(ok) ?? choices[choices.length - 1];

/** The ticks of an axis by the rule that applies to it. */
export function lineTicks(axis: TickAxis, words: Pick<Words, 'number' | 'presentation'>): Tick[] {
  const { lo, hi, length } = axis;
  const perUnit = length / (hi - lo);
  const text = (v: number) => lineValueText(v, axis.fractions, words);
  const d = axis.fractions && axis.fractions > 1 ? axis.fractions : undefined;

  if (axis.major && !d) {
    const step = axis.tickStep ?? majorStep(lo, hi);
    const values = multiples(lo, hi, step);
    if (values) {
      const w = Math.max(...[lo, hi, values[1] ?? lo].map((v) => textWidth(text(v), 16)));
      const every = firstOf([1, 2, 5, 10, 20, 50, 100], (u) => u * step * perUnit >= w + 8);
      return values.map((value, i) => ({ value, level: 0, label: i % every === 0 ? text(value) : undefined }));
    }
  }

  if (d) {
    const values = multiples(lo, hi, 1 / d);
    if (values) {
      const c = perUnit / d;
      const mixed = wantsMixed(words);
      const widths = values.map((v) => {
        const parts = fractionParts(v, d, mixed);
        if (!parts) return 0;
        const base = textWidth(String(Math.max(parts.num, parts.den)), 11);
        return parts.whole ? base + textWidth(String(parts.whole), 11) + 3 : base;
      });
      const w = Math.max(0, ...widths);
      let k: number | undefined;
      for (let j = 1; j < d; j++) {
        if (j * c >= w + 6) {
          k = j;
          break;
        }
      }
      return values.map((value) => {
        const index = Math.round(value * d);
        if (index % d === 0) return { value, level: 0, label: text(value) };
        const nearestWhole = Math.abs(value - Math.round(value)) * perUnit;
        const labelled = k !== undefined && index % k === 0 && nearestWhole >= w + 6;
        return { value, level: 1, label: labelled ? text(value) : undefined };
      });
    }
  }

  if (axis.tickStep) {
    const values = multiples(lo, hi, axis.tickStep);
    if (values) {
      const w = Math.max(...[lo, hi, values[1] ?? lo].map((v) => textWidth(text(v), 12)));
      const every = firstOf([1, 2, 5, 10, 20, 50, 100, 200, 500, 1000], (l) => l * axis.tickStep! * perUnit >= w + 10);
      const firstIndex = Math.round(values[0] / axis.tickStep);
      return values.map((value, i) =>
        (firstIndex + i) % every === 0 ? { value, level: 0, label: text(value) } : { value, level: 2 },
      );
    }
  }

  const w = Math.max(textWidth(text(lo), 11), textWidth(text(hi), 11));
  const labelled = niceStep(hi - lo, Math.max(1, length / Math.max(70, w + 14)));
  const pixels = (s: number) => s * perUnit;
  const minor = pixels(labelled / 10) >= 5 ? labelled / 10 : pixels(labelled / 5) >= 5 ? labelled / 5 : labelled / 2;
  const per = Math.round(labelled / minor);
  const values = multiples(lo, hi, minor) ?? multiples(lo, hi, labelled) ?? [lo, hi];
  return values.map((value) => {
    const index = Math.round(value / minor);
    if (index % per === 0) return { value, level: 0, label: text(value) };
    if (per === 10 && index % 5 === 0) return { value, level: 1 };
    return { value, level: 2 };
  });
}
