// The figures' colours: each entry's public design token with its light and dark fallbacks, the
// private properties a figure root sets from them, and the series classes.

/** One palette entry: the private property, the public token and the two fallbacks. */
export interface PaletteEntry {
  readonly name: string;
  readonly light: string;
  readonly dark: string;
}

/** The palette of every figure, in the order the private properties are written. */
export const PALETTE: readonly PaletteEntry[] = Object.freeze([
  { name: 'grid', light: '#e4e7eb', dark: '#2c323a' },
  { name: 'axis', light: '#6b7280', dark: '#8b949e' },
  { name: 'tick', light: '#5b6370', dark: '#9aa4af' },
  { name: 'ink', light: '#1f2328', dark: '#e6e8eb' },
  { name: 'muted', light: '#757d8a', dark: '#7d8794' },
  { name: 'marker', light: '#7a3fb0', dark: '#c9a3ef' },
  { name: 'expected', light: '#1f2328', dark: '#f0f2f4' },
  { name: 'halo', light: '#ffffff', dark: '#15181c' },
  { name: 'focus', light: '#1a64d6', dark: '#6ea8ff' },
  { name: 'series-0', light: '#0072b2', dark: '#4fa3e0' },
  { name: 'series-1', light: '#d55e00', dark: '#f08a4b' },
  { name: 'series-2', light: '#007a5a', dark: '#2fc59a' },
  { name: 'series-3', light: '#a8457f', dark: '#e39ac4' },
  { name: 'series-4', light: '#8a6100', dark: '#f2bd4b' },
  { name: 'series-5', light: '#2c6e9e', dark: '#8fd0f5' },
]);

/** How many series colours there are. */
export const SERIES_COUNT = 6;

/** The private property of an entry: --_grid … and --_s0 … --_s5 for the series. */
export function privateProperty(name: string): string {
  return name.startsWith('series-') ? `--_s${name.slice(7)}` : `--_${name}`;
}

/** The class of series n (wrapping negative and large numbers), or of the muted colour. */
export function seriesClass(series: number | 'muted' | undefined): string {
  if (series === 'muted') return 'fenn-muted';
  const n = typeof series === 'number' && Number.isFinite(series) ? Math.trunc(series) : 0;
  return `fenn-s${((n % SERIES_COUNT) + SERIES_COUNT) % SERIES_COUNT}`;
}

/** The declarations that set a root's private properties from the tokens in one scheme. */
export function paletteDeclarations(scheme: 'light' | 'dark', extra: readonly PaletteEntry[] = []): string {
  return [...PALETTE, ...extra]
    .map((e) => `${privateProperty(e.name)}: var(--fenn-plane-${e.name}, ${e[scheme]});`)
    .join(' ');
}

/**
 * The palette rules for a root selector: light by default; dark when the system prefers it and the
 * document is not marked light, and whenever it is marked dark.
 */
export function paletteCss(root: string, extra: readonly PaletteEntry[] = []): string {
  const light = paletteDeclarations('light', extra);
  const dark = paletteDeclarations('dark', extra);
  const series = Array.from({ length: SERIES_COUNT }, (_, i) => `${root} .fenn-s${i} { --_c: var(--_s${i}); }`);
  return [
    `${root} { ${light} --_fill-opacity: var(--fenn-plane-fill-opacity, 0.14); }`,
    `@media (prefers-color-scheme: dark) { :root:not([data-theme="light"]) ${root} { ${dark} --_fill-opacity: var(--fenn-plane-fill-opacity, 0.2); } }`,
    `:root[data-theme="dark"] ${root} { ${dark} --_fill-opacity: var(--fenn-plane-fill-opacity, 0.2); }`,
    ...series,
    `${root} .fenn-muted { --_c: var(--_muted); }`,
  ].join('\n');
}
