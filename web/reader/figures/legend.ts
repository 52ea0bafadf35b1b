// The legend of a figure's point classes: entries collected without repeats and drawn as a list
// of marks with their texts in a box after the figure. The plane and the plot share it.
import { markPath, markShape, MARK_STYLE } from './marks';
import { seriesClass } from './palette';
import { el } from './svg-el';

/** One legend entry: a class's mark (or a series' circle) and its text. */
export interface LegendEntry {
  /** The class whose mark shape is shown; none shows a circle in the entry's series. */
  readonly cls?: number;
  readonly series?: number;
  readonly text: string;
  readonly tex?: string;
}

/** The entries without repeats (the same class or series with the same text), in first-seen order. */
export function collectLegend(entries: readonly LegendEntry[]): LegendEntry[] {
  const seen = new Set<string>();
  const out: LegendEntry[] = [];
  for (const e of entries) {
    const key = `${e.cls !== undefined ? `c${e.cls}` : `s${e.series ?? 0}`}|${e.text}`;
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(e);
  }
  return out;
}

/** A legend box that redraws only when its entries change. */
export interface LegendBox {
  /** Shows the entries after `after` (removing the box when there are none). */
  set(entries: readonly LegendEntry[]): void;
  destroy(): void;
}

/** Makes a legend box with the given root class, placed after a figure element. */
export function legendBox(
  after: HTMLElement,
  rootClass: string,
  renderMath?: (tex: string, element: HTMLElement) => void,
): LegendBox {
  const doc = after.ownerDocument;
  let box: HTMLDivElement | undefined;
  let shown = '';
  return {
    set(entries) {
      const list = collectLegend(entries);
      const key = JSON.stringify(list);
      if (key === shown) return;
      shown = key;
      if (!list.length) {
        box?.remove();
        box = undefined;
        return;
      }
      if (!box) {
        box = doc.createElement('div');
        box.className = `${rootClass} fenn-legend-box`;
        box.setAttribute('aria-hidden', 'true');
        after.after(box);
      }
      const ul = doc.createElement('ul');
      ul.className = 'fenn-legend';
      for (const entry of list) {
        const li = doc.createElement('li');
        li.className = 'fenn-legend-entry';
        const svg = el(doc, 'svg', { width: 16, height: 16, viewBox: '0 0 16 16', class: 'fenn-legend-mark' });
        const shape = markShape(entry.cls);
        svg.appendChild(
          el(doc, 'path', {
            class: `fenn-mark ${MARK_STYLE[shape].paint} ${seriesClass(entry.cls ?? entry.series ?? 0)}`,
            d: markPath(shape, 8, 8, 4.5),
          }),
        );
        const text = doc.createElement('span');
        text.className = 'fenn-legend-text';
        text.textContent = entry.text;
        if (entry.tex && renderMath) {
          try {
            renderMath(entry.tex, text);
          } catch {
            text.textContent = entry.text;
          }
        }
        li.append(svg, text);
        ul.appendChild(li);
      }
      box.replaceChildren(ul);
    },
    destroy() {
      box?.remove();
      box = undefined;
      shown = '';
    },
  };
}
