// The plainest TeX output of values: used where no richer writer is given, so that a page
// without one still shows every value.
import type { Value } from '../expr';
import type { TexWriter } from './resolvers';

const text = (s: string) => `\\text{${s.replace(/[\\{}$&#^_%~]/g, ' ')}}`;
const number = (x: number) => (Number.isInteger(x) ? String(x) : String(Number(x.toPrecision(4))));

function texOf(value: Value): string {
  switch (value.kind) {
    case 'number':
      return number(value.value);
    case 'quantity':
      return `${number(value.value)}\\,${text(String(value.unit))}`;
    case 'vector':
      return `\\left(${value.items.map(number).join(', ')}\\right)`;
    case 'matrix':
      return `\\begin{pmatrix}${value.rows.map((r) => r.map(number).join(' & ')).join(' \\\\ ')}\\end{pmatrix}`;
    case 'boolean':
      return text(String(value.value));
    case 'string':
      return text(value.value);
    case 'list':
      return `\\left[${value.items.map((i) => (i.kind === 'string' ? text(i.value) : texOf(i))).join(', ')}\\right]`;
  }
}

/** Values in their plain form, embedded in braces, never split. */
export const plainTexWriter: TexWriter = Object.freeze({
  valueTex: texOf,
  splitTexList: () => undefined,
  embedValueTex: (_before: string, tex: string) => `{${tex.trim()}}`,
});
