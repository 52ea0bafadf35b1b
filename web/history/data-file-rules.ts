// The data-file rule: every data(file, column) call of an expression must name a file of the
// book's data/ folder that has a header and that column. Calls written with quoted texts are read
// where they stand; calls whose names are computed are read with the values the learner first
// meets (an exercise's variants, an explore's defaults).
import { ExprError, ExprUndefined } from '../reader/expr/errors';
import { evaluate, makeEnv, type Env } from '../reader/expr/evaluate';
import { dataColumnProblem } from '../reader/expr/functions';
import { walk, type Node } from '../reader/expr/parser';
import type { CheckContext } from './context';
import type { ExpressionItem } from './expression-item';

/** One data(file, column) call of an expression, with the names its arguments read. */
export interface DataCall {
  readonly file: Node;
  readonly column: Node;
  readonly names: ReadonlySet<string>;
}

/** An expression whose data calls name their file or column through variables, read where their values are known. */
export interface ComputedData {
  readonly item: ExpressionItem;
  readonly calls: readonly DataCall[];
}

/** Why a call's file or column cannot be read, with the rule it falls under. */
export interface DataProblem {
  readonly rule: 'data-file' | 'data-column';
  readonly message: string;
  readonly fix: string;
}

/** The names an expression reads. */
export function namesOf(node: Node): Set<string> {
  const out = new Set<string>();
  walk(node, (n) => {
    if (n.type === 'name') out.add(n.name);
  });
  return out;
}

/** Every call of data with two arguments inside an expression. */
export function dataCalls(node: Node): DataCall[] {
  const out: DataCall[] = [];
  walk(node, (n) => {
    if (n.type === 'call' && n.name === 'data' && n.args.length === 2) {
      const names = new Set([...namesOf(n.args[0]), ...namesOf(n.args[1])]);
      out.push({ file: n.args[0], column: n.args[1], names });
    }
  });
  return out;
}

/** The problem of one call in an environment; nothing when it reads, or when its arguments are not texts there. */
export function dataProblem(call: DataCall, env: Env): DataProblem | undefined {
  let file;
  let column;
  try {
    file = evaluate(call.file, env);
    column = evaluate(call.column, env);
  } catch (e) {
    if (e instanceof ExprError || e instanceof ExprUndefined) return undefined; // the evaluation rules report it
    throw e;
  }
  if (file.kind !== 'string' || column.kind !== 'string') return undefined;
  const problem = dataColumnProblem(file.value, column.value);
  if (!problem) return undefined;
  const noFile = /has no file|has no header/.test(problem.message);
  return {
    rule: noFile ? 'data-file' : 'data-column',
    message: problem.message,
    fix: problem.fix ?? 'fix the file or column name',
  };
}

/** Reports the calls of an expression whose arguments read no name: they are the same wherever the book is read. */
export function constantDataRules(
  context: CheckContext,
  node: Node,
  at: { readonly file: string; readonly line?: number; readonly directive?: string; readonly what: string },
): boolean {
  let broken = false;
  const env = makeEnv({ logBase: context.logBase });
  for (const call of dataCalls(node)) {
    if (call.names.size > 0) continue;
    const problem = dataProblem(call, env);
    if (!problem) continue;
    context.error(problem.rule, at.file, at.line, `${at.what}: ${problem.message}`, problem.fix, at.directive);
    broken = true;
  }
  return broken;
}
