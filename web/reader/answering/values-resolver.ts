// A resolver over computed values: what a card's question and a table's given cells read their
// inline values through.
import type { ValueResolver } from '../render/resolvers';
import type { ValueView } from './session-view';

/** A resolver over a set of computed values (a variant's, or a table's given cells'). */
export function valuesResolver(values: Readonly<Record<string, ValueView>> | undefined): ValueResolver {
  return (expr) => {
    const v = values && Object.hasOwn(values, expr) ? values[expr] : undefined;
    return v?.ok ? { tex: v.tex, ok: true } : { tex: '', ok: false, error: `no value for ${expr}` };
  };
}
