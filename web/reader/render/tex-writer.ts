// The TeX output of values the renderer uses unless a page gives another.
import { embedValueTex, splitTexList, valueTex } from '../math';
import type { TexWriter } from './resolvers';
import type { Value } from '../expr';

/** Values as the number display writes them, embedded and split as formulas need. */
export const bookTexWriter: TexWriter = Object.freeze({
  valueTex: (value: Value) => valueTex(value),
  splitTexList,
  embedValueTex,
});
