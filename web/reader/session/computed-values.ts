// The values of the inline expressions of an exercise variant: each `fenn:x`
// evaluated in the variant's drawn values, as text and TeX.
import { evaluateText, makeEnv, type Value } from '../expr';
import { valueTex, valueText } from '../math/display';
import { inlineExpressions } from '../answers/exercise';
import type { ContentNode } from '../package/content';
import type { ComputedValue } from './types';

/** What an expression shows when the variant drew nothing or the expression has no value. */
export const UNKNOWN_VALUE: ComputedValue = Object.freeze({ text: '?', tex: '?', ok: false });

/** Evaluates expressions in one variant's drawn values, remembering each answer. */
export class VariantValues {
  private readonly known = new Map<string, ComputedValue>();
  private readonly env;

  constructor(drawn: ReadonlyMap<string, Value> | undefined, logBase: 'e' | 10 | undefined) {
    this.env = drawn ? makeEnv({ vars: new Map(drawn), logBase: logBase ?? 'e' }) : undefined;
  }

  value(expr: string): ComputedValue {
    let found = this.known.get(expr);
    if (!found) {
      found = UNKNOWN_VALUE;
      if (this.env) {
        try {
          const value = evaluateText(this.env, expr);
          found = { text: valueText(value), tex: valueTex(value), ok: true };
        } catch {
          // An expression without a value shows the question mark.
        }
      }
      this.known.set(expr, found);
    }
    return found;
  }

  /** The values of every inline expression in the nodes, by expression text. */
  of(nodes: readonly ContentNode[]): Record<string, ComputedValue> {
    const out: Record<string, ComputedValue> = {};
    for (const expr of inlineExpressions(nodes)) out[expr] = this.value(expr);
    return out;
  }
}
