// The English base catalogue: every family's texts joined into one map.
// A new family is one file beside this one, default-exporting its texts, and
// one line below.
import type { Catalogue } from '../catalogue';
import edition from './edition';
import input from './input';
import language from './language';
import level from './level';
import list from './list';
import refusal from './refusal';
import series from './series';

/** Every English text by key. */
export const en: Catalogue = Object.freeze({
  ...edition,
  ...input,
  ...language,
  ...level,
  ...list,
  ...refusal,
  ...series,
});
