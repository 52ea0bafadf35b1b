// The expressions of a book checked the way the reader will evaluate them: every var, condition,
// expected answer, mistake and {x} role parsed with the names in scope there, so a letter an
// answer uses but the exercise never declares is found before a learner meets it.
import { exploreRules } from './explore-rules';
import type { ExpressionItem } from './expression-item';
import { type ExploreRole, exploreExpressions } from './explore-expressions';
import { evaluateExplore } from './explore-evaluation';
import { type ComputedData, constantDataRules, dataCalls, dataProblem } from './data-file-rules';
import { CONSTANT_NAMES, KEYWORDS, SEEDED, isConstantName } from '../reader/expr/names';
import { type Env, diagnose, evaluate, makeEnv } from '../reader/expr/evaluate';
import { ExprError, ExprUndefined } from '../reader/expr/errors';
import { Rng } from '../reader/expr/rng';
import { type Node, parseExpression } from '../reader/expr/parser';
import type { ContentNode } from '../reader/package/content';
import { childNodes, isNode } from '../reader/package/content';
import { splitTopLevelLenient } from '../source/split';
import { valueText } from '../reader/math/display';
import { drawExerciseVariant } from './exercise-draws';
import type { CheckContext } from './context';

const EXPR_RULES: Record<string, string> = {
  syntax: 'expr-syntax',
  type: 'expr-type',
  'unknown-variable': 'expr-unknown-variable',
  'unknown-function': 'expr-unknown-function',
  'wrong-units': 'expr-wrong-units',
  'bare-log': 'expr-bare-log',
};

/** A problem the language found, as the rules report it. */
interface Problem {
  readonly code: string;
  readonly severity: 'error' | 'warning';
  readonly message: string;
  readonly fix?: string;
  readonly start?: number;
  /** The function called, for an unknown function. */
  readonly called?: string;
}

const ASSIGNMENT = /^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=(?!=)\s*(.*)$/s;
const NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const seededRng = () => Rng.fromHash(1n);

/** Blocks whose roles are checked with the block, in the names it declares. */
const BLOCKS_WITH_OWN_ROLES = new Set(['fenn:exercise', 'fenn:explore', 'fenn:check']);

/** The {x} roles among nodes, not walking into exercises and explores unless asked. */
function rolesIn(nodes: readonly ContentNode[], intoBlocks: boolean): ContentNode[] {
  const out: ContentNode[] = [];
  const visit = (list: readonly ContentNode[]) => {
    for (const node of list) {
      if (!isNode(node)) continue;
      if (node.type === 'fenn:x') out.push(node);
      if (!intoBlocks && BLOCKS_WITH_OWN_ROLES.has(node.type)) continue;
      visit(childNodes(node));
    }
  };
  visit(nodes);
  return out;
}

/** An expression parsed and checked: its tree, and the problems the rules report. */
interface Analysed {
  readonly node?: Node;
  readonly problems: readonly Problem[];
}

/**
 * Verdicts of texts already judged, across runs: the editor checks the book after every
 * change, and most of its expressions did not change. Parsing and checking are pure, so a
 * verdict is reused as it is; the table is emptied when it grows past its limit.
 */
const ANALYSED = new Map<string, Analysed>();
const ANALYSED_LIMIT = 50_000;

function analyse(item: ExpressionItem, env: Env): Analysed {
  let node: Node;
  try {
    node = parseExpression(item.text, { names: item.names, ...(item.logic ? { logic: true } : {}) });
  } catch (e) {
    if (!(e instanceof ExprError)) throw e;
    return { problems: [{ code: e.code, severity: 'error', message: e.message, fix: e.fix, start: e.span?.start }] };
  }
  const problems: Problem[] = [];
  for (const found of diagnose(node, env)) {
    if (found.code === 'shadowed-constant') continue;
    const called =
      found.code === 'unknown-function'
        ? /"?([A-Za-z_][A-Za-z0-9_]*)/.exec(item.text.slice(found.span.start))?.[1]
        : undefined;
    problems.push({
      code: found.code,
      severity: found.severity,
      message: found.message,
      fix: found.fix,
      start: found.span.start,
      called,
    });
  }
  return { node, problems };
}

/** The checks of one run's expressions; keeps the roles outside blocks that passed, to evaluate once. */
export class ExpressionRules {
  private readonly constantRoles: CheckedRole[] = [];
  private readonly exerciseRoles = new Map<string, CheckedRole[]>();
  private readonly exploreRoles = new Map<string, ExploreRole[]>();
  /** Per owner, the expressions whose data calls name their file or column through variables. */
  private readonly computedData = new Map<string, ComputedData[]>();

  constructor(private readonly context: CheckContext) {}

  /** Parses and checks one expression, reporting what is wrong; gives the parsed tree when nothing was an error. */
  check(item: ExpressionItem): Node | undefined {
    const { node, problems } = this.analysed(item);
    for (const problem of problems) this.issue(item, problem);
    if (!node || problems.some((p) => p.severity === 'error')) return undefined;
    // The data files can change between runs, so their calls are read every time.
    if (constantDataRules(this.context, node, item)) this.context.brokenBlocks.add(item.owner);
    const computed = dataCalls(node).filter((call) => call.names.size > 0);
    if (computed.length > 0) {
      const list = this.computedData.get(item.owner) ?? [];
      list.push({ item, calls: computed });
      this.computedData.set(item.owner, list);
    }
    return node;
  }

  /** The language's verdict on an item's text with its names: the same text in the same scope is judged once. */
  private analysed(item: ExpressionItem): Analysed {
    const key = JSON.stringify([item.text, item.names, !!item.logic, !!item.seeded, this.context.logBase]);
    const known = ANALYSED.get(key);
    if (known) return known;
    const result = analyse(item, this.environment(item));
    if (ANALYSED.size >= ANALYSED_LIMIT) ANALYSED.clear();
    ANALYSED.set(key, result);
    return result;
  }

  private environment(item: ExpressionItem): Env {
    const vars: Record<string, number> = {};
    for (const name of item.names) if (NAME.test(name) && !KEYWORDS.has(name)) vars[name] = 0;
    return makeEnv({ vars, logBase: this.context.logBase, ...(item.seeded ? { rng: seededRng() } : {}) });
  }

  /** Reports one problem of an item with its rule, message, fix and column; an error breaks the owner. */
  private issue(item: ExpressionItem, problem: Problem): void {
    const rule =
      problem.code === 'unknown-variable' && item.unknownRule !== undefined
        ? item.unknownRule
        : (EXPR_RULES[problem.code] ?? `expr-${problem.code}`);
    const severity = problem.severity;
    const at = item.line === undefined ? -1 : this.context.lineText(item.file, item.line).indexOf(item.text);
    const column = at >= 0 && problem.start !== undefined ? at + problem.start + 1 : undefined;
    this.context.report({
      severity,
      rule,
      file: item.file,
      line: item.line,
      column,
      directive: item.directive,
      message: `${item.what}: ${problem.message}`,
      fix: this.fixFor(item, problem),
    });
    if (severity === 'error') this.context.brokenBlocks.add(item.owner);
  }

  private fixFor(item: ExpressionItem, problem: Problem): string {
    if (problem.code === 'unknown-function' && !item.seeded && problem.called && SEEDED.has(problem.called)) {
      const fn = problem.called;
      if (item.owner.startsWith('exercise:')) {
        return `draw the value in :vars: (for example r = ${fn}(...)) and use r here; random values are drawn once per variant, only in :vars:`;
      }
      if (item.owner.startsWith('explore:')) {
        return `draw the values in a :model: item (for example xs = ${fn}(...)) and use its name here; an explore draws only in :model: and :step:`;
      }
      return "write a fixed value here; random values exist only in an exercise's :vars: and an explore's :model:";
    }
    if (problem.fix !== undefined) return problem.fix;
    if (problem.code === 'unknown-variable' && item.unknownFix !== undefined) return item.unknownFix;
    if (problem.code === 'unknown-variable' || problem.code === 'unknown-function') {
      const constants = CONSTANT_NAMES.join(', ');
      return item.names.length > 0
        ? `names in scope here: ${item.names.join(', ')}; constants: ${constants}`
        : `no variables are in scope here; constants: ${constants}`;
    }
    return 'correct the expression (SPEC 9)';
  }

  /** Warns when a declared name hides a constant of the language. */
  declared(
    item: { file: string; line?: number; directive?: string },
    what: string,
    name: string,
    parameter = false,
  ): void {
    if (!isConstantName(name)) return;
    this.context.warn(
      'expr-shadowed-constant',
      item.file,
      item.line,
      `${what} "${name}" hides the constant ${name}, which expressions here can no longer use`,
      `rename "${name}" if you also need the constant` +
        (parameter
          ? `: the slider may keep the name ${name} on the screen with as, such as "${name}_slider = 3 in 1..9 as ${name}" (SPEC 8.1)`
          : ''),
      item.directive,
    );
  }

  /** The {x} roles of a chapter outside exercises and explores, which can use only constants. */
  looseRoles(file: string, nodes: readonly ContentNode[]): void {
    for (const role of rolesIn(nodes, false)) {
      const text = String(role.expr ?? '');
      const node = this.check({
        file,
        line: lineOf(role),
        what: `{x}\`${text}\``,
        text,
        names: [],
        owner: `chapter:${file}`,
        unknownRule: 'role-outside-exercise',
        unknownFix:
          'move the text into the exercise or explore whose values it shows, or write the value itself; outside them {x} can use only constants',
      });
      if (node) this.constantRoles.push({ file, line: lineOf(role), text, node });
    }
  }

  /** Every expression of an exercise: its vars, its condition, each answer and its roles. */
  exercise(file: string, node: ContentNode): void {
    const id = String(node.id ?? '');
    const directive = `exercise ${id}`;
    const owner = `exercise:${id}`;
    const start = lineOf(node) ?? 1;
    const varsLine = this.context.optionLine(file, start, 'vars');
    const names: string[] = [];
    if (typeof node.vars === 'string') {
      const seen = new Set<string>();
      for (const piece of splitTopLevelLenient(node.vars, ';')) {
        const item = piece.trim();
        if (item === '') continue;
        const match = ASSIGNMENT.exec(item);
        if (!match) {
          this.report(
            'expr-syntax',
            file,
            varsLine,
            `:vars: "${item}" is not an assignment`,
            'write each item as name = expression, e.g. a = randvec(2, -5..5)',
            directive,
            owner,
          );
          continue;
        }
        const [, name, expression] = match;
        if (KEYWORDS.has(name)) {
          this.report(
            'expr-syntax',
            file,
            varsLine,
            `:vars: "${name}" is a keyword and cannot be a variable`,
            'choose another name',
            directive,
            owner,
          );
          continue;
        }
        if (seen.has(name)) {
          this.report(
            'expr-syntax',
            file,
            varsLine,
            `:vars: "${name}" is drawn twice`,
            'give each variable its own name',
            directive,
            owner,
          );
          continue;
        }
        this.declared({ file, line: varsLine, directive }, 'the var', name);
        this.check({
          file,
          line: varsLine,
          directive,
          what: `:vars: ${name}`,
          text: expression.trim(),
          names: [...names],
          seeded: true,
          owner,
        });
        seen.add(name);
        names.push(name);
      }
    } else if (this.context.findOption(file, start, 'vars') !== undefined) {
      // The compiler dropped a faulty :vars: line: its names are still known, and the exercise is broken.
      const text = this.context.lineText(file, varsLine).replace(/^\s*:vars:/, '');
      for (const piece of text.split(';')) {
        const match = /^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=/.exec(piece);
        if (match) names.push(match[1]);
      }
      this.context.brokenBlocks.add(owner);
    }
    if (typeof node.where === 'string' && node.where.trim() !== '') {
      this.check({
        file,
        line: this.context.optionLine(file, start, 'where'),
        directive,
        what: ':where:',
        text: node.where,
        names,
        logic: true,
        owner,
      });
    }
    for (const answer of this.context.answersOf(node)) this.answer(file, answer, names, owner);
    const roles: CheckedRole[] = [];
    const givenCells = this.context.answersOf(node).flatMap(givenCellNodes);
    for (const role of rolesIn([...childNodes(node), ...givenCells], true)) {
      const text = String(role.expr ?? '');
      const parsed = this.check({ file, line: lineOf(role), directive, what: `{x}\`${text}\``, text, names, owner });
      if (parsed) roles.push({ file, line: lineOf(role), text, node: parsed });
    }
    this.exerciseRoles.set(owner, roles);
  }

  /**
   * Evaluates an exercise's roles in each of its variants, up to a draw that fails (the
   * self-tests report that one): a role without a value in some variant would show the learner
   * a gap. Each role is reported once, in the first variant it fails.
   */
  evaluateExercise(file: string, node: ContentNode): void {
    const id = String(node.id ?? '');
    const owner = `exercise:${id}`;
    const roles = this.exerciseRoles.get(owner) ?? [];
    const data = this.computedData.get(owner) ?? [];
    if (
      (roles.length === 0 && data.length === 0) ||
      !this.context.measures(file) ||
      this.context.brokenBlocks.has(owner)
    )
      return;
    const hasVars = typeof node.vars === 'string' && node.vars.trim() !== '';
    const variants = hasVars && typeof node.variants === 'number' ? node.variants : 1;
    const reported = new Set<CheckedRole>();
    // Data problems are grouped by expression and message: each is reported once, naming its variants.
    const dataGroups = new Map<
      string,
      { item: ExpressionItem; message: string; fix: string; rule: string; variants: number[]; shown: string }
    >();
    for (let variant = 0; variant < variants; variant++) {
      if (data.length === 0 && reported.size === roles.length) break;
      const drawn = hasVars ? drawExerciseVariant(this.context, node, variant) : undefined;
      if (hasVars && !drawn) break;
      const env = drawn?.env ?? makeEnv({ logBase: this.context.logBase });
      const shown = [...(drawn?.vars ?? [])].map(([name, value]) => `${name} = ${valueText(value)}`).join(', ');
      for (const { item, calls } of data) {
        for (const call of calls) {
          const problem = dataProblem(call, env);
          if (!problem) continue;
          const key = `${item.what}\u0000${item.line}\u0000${problem.message}`;
          const group = dataGroups.get(key);
          if (group) group.variants.push(variant);
          else dataGroups.set(key, { item, ...problem, variants: [variant], shown });
        }
      }
      for (const role of roles) {
        if (reported.has(role)) continue;
        try {
          evaluate(role.node, env);
        } catch (e) {
          if (!(e instanceof ExprError) && !(e instanceof ExprUndefined)) throw e;
          reported.add(role);
          const noValue = e instanceof ExprUndefined;
          this.context.error(
            noValue ? 'expr-undefined' : 'expr-eval',
            role.file,
            role.line,
            `{x}\`${role.text}\` in variant ${variant}${hasVars ? ` (${shown})` : ''}: ${e.message}`,
            noValue
              ? 'add a :where: condition that excludes such variants, or change the expression'
              : ((e as ExprError).fix ?? 'correct the expression'),
            `exercise ${id}`,
          );
        }
      }
    }
    for (const { item, message, fix, rule, variants: seen, shown } of dataGroups.values()) {
      const which = seen.length === 1 ? `variant ${seen[0]}` : `variants ${seen.join(', ')}`;
      this.context.error(
        rule,
        item.file,
        item.line,
        `${item.what}: in ${which}${hasVars ? ` (${shown})` : ''}: ${message}`,
        fix,
        item.directive,
      );
      this.context.brokenBlocks.add(owner);
    }
  }

  /** Every expression of an explore, each with the names in scope where it stands (nothing for a broken explore without parameters). */
  explore(file: string, node: ContentNode): void {
    const owner = `explore:${String(node.id ?? '')}`;
    const params = Array.isArray(node.params) ? node.params : [];
    if (params.length === 0 && this.context.brokenBlocks.has(owner)) return;
    this.exploreRoles.set(owner, exploreExpressions(this, this.context, file, node));
  }

  /** An explore of a measured chapter evaluated at its defaults, with the figure checks of its view. */
  evaluateExplore(file: string, node: ContentNode): void {
    const owner = `explore:${String(node.id ?? '')}`;
    evaluateExplore(this.context, file, node, this.exploreRoles.get(owner) ?? [], this.computedData.get(owner) ?? []);
  }

  /** A self-check block: its answer with no vars, then its roles. */
  checkBlock(file: string, node: ContentNode): void {
    const owner = `check:${String(node.id ?? '')}`;
    this.answer(file, node, [], owner, `check ${String(node.answerType ?? '')}`);
    for (const role of rolesIn(childNodes(node), true)) {
      const text = String(role.expr ?? '');
      this.check({
        file,
        line: lineOf(role),
        directive: `check ${String(node.answerType ?? '')}`,
        what: `{x}\`${text}\``,
        text,
        names: [],
        owner,
      });
    }
  }

  private answer(file: string, answer: ContentNode, vars: readonly string[], owner: string, directive?: string): void {
    const type = String(answer.answerType ?? '');
    if (type === 'choice' || type === 'order') return;
    const id = String(answer.id ?? '');
    const at = lineOf(answer) ?? 1;
    const dir = directive ?? `answer ${type}`;
    const options = (answer.options ?? {}) as Record<string, unknown>;
    const names = [...vars];
    if ((type === 'expression' || type === 'table') && typeof options.free === 'string') {
      const freeLine = this.context.optionLine(file, at, 'free');
      for (const free of options.free.split(/[,\s]+/).filter((f) => f !== '')) {
        if (!NAME.test(free) || KEYWORDS.has(free)) {
          this.report(
            'expr-syntax',
            file,
            freeLine,
            `:free: "${free}" is not a valid name`,
            'use letters, digits and _, starting with a letter',
            dir,
            owner,
          );
        } else if (vars.includes(free)) {
          this.report(
            'expr-syntax',
            file,
            freeLine,
            `:free: "${free}" is also one of the exercise's vars`,
            'rename the free variable or the var, so the formula is not ambiguous',
            dir,
            owner,
          );
        } else {
          names.push(free);
        }
      }
    }
    if (type === 'table') {
      this.tableCells(file, answer, vars, names, owner, dir);
      return;
    }
    if (typeof options.domain === 'string') {
      const domainLine = this.context.optionLine(file, at, 'domain');
      for (const item of options.domain
        .split(';')
        .map((d) => d.trim())
        .filter((d) => d !== '')) {
        this.check({
          file,
          line: domainLine,
          directive: dir,
          what: `:domain: of answer "${id}"`,
          text: item,
          names,
          logic: true,
          owner,
        });
      }
    }
    const quotedText = (text: string) => type === 'text' && /^\s*["']/.test(text);
    if (typeof answer.expect === 'string' && answer.expect.trim() !== '' && !quotedText(answer.expect)) {
      this.check({
        file,
        line: this.context.optionLine(file, at, 'expect'),
        directive: dir,
        what: `:expect: of answer "${id}"`,
        text: answer.expect,
        names,
        owner,
      });
    }
    const mistakesLine = this.context.optionLine(file, at, 'mistakes');
    for (const mistake of Array.isArray(answer.mistakes) ? answer.mistakes : []) {
      const { code, value } = mistake as { code?: unknown; value?: unknown };
      if (typeof value !== 'string' || value.trim() === '' || quotedText(value)) continue;
      this.check({
        file,
        line: mistakesLine,
        directive: dir,
        what: `mistake "${String(code)}" of answer "${id}"`,
        text: value,
        names,
        owner,
      });
    }
  }

  /**
   * The asked cells of a table answer: each expected value and each mistake checked in its
   * cell's scope (the table's free names only in expression cells); text cells' quoted values
   * are words, not expressions.
   */
  private tableCells(
    file: string,
    answer: ContentNode,
    vars: readonly string[],
    withFree: readonly string[],
    owner: string,
    directive: string,
  ): void {
    const id = String(answer.id ?? '');
    const at = lineOf(answer) ?? 1;
    const cells = new Map(askedCells(answer).map((cell) => [cell.id, cell]));
    const scope = (cell: AskedCell | undefined) => (cell?.answerType === 'expression' ? withFree : vars);
    const words = (cell: AskedCell | undefined, text: string) => cell?.answerType === 'text' && /^\s*["']/.test(text);
    const expectLine = this.context.findOption(file, at, 'expect');
    for (const cell of cells.values()) {
      if (cell.expect.trim() === '' || words(cell, cell.expect)) continue;
      // Written in the cell as [id = ...], or in :expect: as "id = ...".
      const inExpect =
        expectLine !== undefined &&
        new RegExp(`(^|[:;])\\s*${escapeRegExp(cell.id)}\\s*=`).test(this.context.lineText(file, expectLine));
      const line = inExpect ? expectLine : (this.context.findLine(file, `[${cell.id}`, at) ?? at);
      this.check({
        file,
        line,
        directive,
        what: `cell "${cell.id}" of answer "${id}"`,
        text: cell.expect,
        names: scope(cell),
        owner,
      });
    }
    const mistakesLine = this.context.optionLine(file, at, 'mistakes');
    for (const mistake of Array.isArray(answer.mistakes) ? answer.mistakes : []) {
      const { code, value, cell: cellId } = mistake as { code?: unknown; value?: unknown; cell?: unknown };
      const cell = typeof cellId === 'string' ? cells.get(cellId) : undefined;
      if (typeof value !== 'string' || value.trim() === '' || words(cell, value)) continue;
      this.check({
        file,
        line: mistakesLine,
        directive,
        what: `mistake "${String(code)}" of cell "${String(cellId ?? '')}" of answer "${id}"`,
        text: value,
        names: scope(cell),
        owner,
      });
    }
  }

  private report(
    rule: string,
    file: string,
    line: number | undefined,
    message: string,
    fix: string,
    directive: string,
    owner: string,
  ): void {
    this.context.error(rule, file, line, message, fix, directive);
    this.context.brokenBlocks.add(owner);
  }

  /** Evaluates each role outside blocks once: it shows one fixed value, which must exist. */
  evaluateConstantRoles(): void {
    for (const role of this.constantRoles) {
      try {
        evaluate(role.node, makeEnv({ logBase: this.context.logBase }));
      } catch (e) {
        if (!(e instanceof ExprError) && !(e instanceof ExprUndefined)) throw e;
        const undefinedValue = e instanceof ExprUndefined;
        this.context.error(
          undefinedValue ? 'expr-undefined' : 'expr-eval',
          role.file,
          role.line,
          `{x}\`${role.text}\`: ${e.message}`,
          undefinedValue
            ? 'change the expression so it has a real value; outside exercises and explores {x} shows one fixed value'
            : ((e as ExprError).fix ?? 'correct the expression'),
        );
      }
    }
  }
}

/** A role that passed the checks, parsed, with its place. */
interface CheckedRole {
  readonly file: string;
  readonly line?: number;
  readonly text: string;
  readonly node: Node;
}

/** An asked cell of a table answer, as the compiler writes it. */
interface AskedCell {
  readonly id: string;
  readonly answerType: string;
  readonly expect: string;
}

const gridRows = (answer: ContentNode): unknown[][] => {
  const grid = answer.grid as { rows?: unknown } | undefined;
  return Array.isArray(grid?.rows) ? grid.rows.filter(Array.isArray) : [];
};

/** The asked cells of a table answer, in reading order. */
function askedCells(answer: ContentNode): AskedCell[] {
  return gridRows(answer)
    .flat()
    .filter((c): c is AskedCell & { kind: 'asked' } => {
      const cell = c as { kind?: unknown; id?: unknown; expect?: unknown };
      return cell.kind === 'asked' && typeof cell.id === 'string' && typeof cell.expect === 'string';
    })
    .map((c) => ({ id: c.id, answerType: String(c.answerType ?? 'number'), expect: c.expect }));
}

/** The content of a table answer's given cells, where {x} roles may stand. */
function givenCellNodes(answer: ContentNode): ContentNode[] {
  return gridRows(answer)
    .flat()
    .flatMap((c) => {
      const cell = c as { kind?: unknown; children?: unknown };
      return cell.kind === 'given' && Array.isArray(cell.children) ? (cell.children as ContentNode[]) : [];
    });
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/** Runs the expression rules of a run in their order: loose roles, exercises, checks, explores, the evaluation of exercises and explores, then the constant roles. */
export function expressionRules(context: CheckContext): void {
  const rules = new ExpressionRules(context);
  for (const chapter of context.book.chapters) rules.looseRoles(chapter.file, chapter.children);
  for (const { node, file } of context.exercises) rules.exercise(file, node);
  for (const { node, file } of context.checks) rules.checkBlock(file, node);
  exploreRules(context);
  for (const { node, file } of context.explores) rules.explore(file, node);
  for (const { node, file } of context.exercises) rules.evaluateExercise(file, node);
  for (const { node, file } of context.explores) rules.evaluateExplore(file, node);
  rules.evaluateConstantRoles();
}
