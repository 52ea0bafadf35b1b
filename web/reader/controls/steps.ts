// The arithmetic of stepped number controls: decimals of a step, rounding, clamping, snapping.

/** How many decimals a step has (0.25 has 2; 6 when there is no positive step). */
export function stepDecimals(step: number | undefined): number {
  if (step === undefined || !(step > 0)) return 6;
  const text = String(step);
  const exp = /e-(\d+)$/.exec(text);
  if (exp) return Number(exp[1]) + (text.split('e')[0].split('.')[1]?.length ?? 0);
  return text.split('.')[1]?.length ?? 0;
}

/** A number rounded to so many decimals, without the binary noise of 0.1 + 0.2. */
export function roundTo(x: number, decimals: number): number {
  return Number(x.toFixed(Math.min(20, decimals)));
}

/** A number kept within min and max (either may be absent). */
export function clamp(x: number, min?: number, max?: number): number {
  let out = x;
  if (min !== undefined && Number.isFinite(min)) out = Math.max(min, out);
  if (max !== undefined && Number.isFinite(max)) out = Math.min(max, out);
  return out;
}

/** A number snapped to the grid of steps starting at min (at 0 when min is not finite). */
export function snap(x: number, step: number, min?: number): number {
  if (!(step > 0)) return x;
  const origin = min !== undefined && Number.isFinite(min) ? min : 0;
  return roundTo(origin + Math.round((x - origin) / step) * step, stepDecimals(step));
}

/** The number an arrow key gives: one step (ten with Shift) up or down, rounded and clamped. */
export function stepped(
  from: number,
  direction: 1 | -1,
  shift: boolean,
  options: { step?: number; min?: number; max?: number },
): number {
  const step = options.step !== undefined && options.step > 0 ? options.step : 1;
  const next = from + direction * step * (shift ? 10 : 1);
  return clamp(roundTo(next, stepDecimals(options.step)), options.min, options.max);
}
