// A long generated chapter for timing the renderer: sections of prose with inline formulas and
// numbered display formulas.
import type { Chapter } from '../../package/book';
import type { ContentNode } from '../../package/content';

/** A chapter of `blocks` top-level blocks holding `formulas` formulas. */
export function longChapter(blocks: number, formulas: number): Chapter {
  const children: ContentNode[] = [
    { type: 'heading', depth: 1, children: [{ type: 'text', value: 'A long chapter' }] },
  ];
  let made = 0;
  for (let i = 0; children.length < blocks; i++) {
    if (i % 10 === 0)
      children.push({ type: 'heading', depth: 2, children: [{ type: 'text', value: `Section ${i / 10 + 1}` }] });
    else if (i % 5 === 0 && made < formulas) {
      children.push({
        type: 'math',
        value: `x_{${i}} = \\frac{${i} + \\sqrt{${i + 1}}}{2\\pi} \\int_0^{${i}} t^2\\,dt`,
        enumerator: String(i),
        label: `eq-${i}`,
      });
      made++;
    } else {
      const para: ContentNode[] = [
        { type: 'text', value: `Paragraph ${i} reads a little about motion: a body at rest stays at rest, and ` },
      ];
      if (made < formulas) {
        para.push({ type: 'inlineMath', value: `v_{${i}} = ${i}\\,\\mathrm{m/s}` });
        made++;
      }
      para.push({
        type: 'text',
        value: ' is its speed, which the table and the figure show again for every case that follows.',
      });
      children.push({ type: 'paragraph', children: para });
    }
  }
  return { file: 'chapters/long.md', children };
}
