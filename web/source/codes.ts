// The mistake codes an answer can report, from its declared mistakes and what its type and
// options detect, and the check that every hint is keyed to a code some answer reports.
import { type AnswerType, type ContentNode, INPUT_CODES, TYPE_CODES, VALUE_CODES } from '../reader/package/content';
import type { ChoiceOption } from './choices';
import type { DirectiveContext } from './directive-context';
import type { Mistake } from './grammars';
import { OptionError, article, nearestName, splitTopLevel, splitTopLevelLenient } from './split';
import type { Grid } from './table';

const FOUR_INPUT = ['syntax', 'unknown-variable', 'missing-units', 'wrong-units'];

/** The shape of a matrix expect "[[...], [...]]": rows, columns and symmetry; undefined when unreadable. */
export function expectShape(expect: string): { rows: number; cols: number; symmetric: boolean } | undefined {
  const outer = /^\[(.*)\]$/s.exec(expect.trim());
  if (!outer) return undefined;
  let rowTexts: string[];
  try {
    rowTexts = splitTopLevel(outer[1], ',');
  } catch (error) {
    if (error instanceof OptionError) return undefined;
    throw error;
  }
  const rows: string[][] = [];
  for (const rowText of rowTexts) {
    const inner = /^\[(.*)\]$/s.exec(rowText);
    if (!inner) return undefined;
    rows.push(splitTopLevelLenient(inner[1], ','));
  }
  if (rows.length === 0 || rows.some((row) => row.length !== rows[0].length)) return undefined;
  const cols = rows[0].length;
  const symmetric = rows.length === cols && rows.every((row, r) => row.every((entry, c) => entry === rows[c][r]));
  return { rows: rows.length, cols, symmetric };
}

/** The mistake codes an answer (or a check) can report: its declared ones and those its type detects. */
export function reportableCodes(answer: ContentNode): Set<string> {
  const options = (answer.options ?? {}) as Record<string, string>;
  const set = (name: string) => (options[name] ?? '').trim() !== '';
  const codes = new Set<string>(((answer.mistakes ?? []) as Mistake[]).map((m) => m.code));
  const add = (...list: string[]) => list.forEach((c) => codes.add(c));
  const type = answer.answerType as AnswerType;
  switch (type) {
    case 'number':
      add(
        'syntax',
        'unknown-variable',
        ...(options.in !== undefined ? [] : ['missing-units']),
        'wrong-units',
        'sign',
        'magnitude',
        'precision',
        'wrong-value',
      );
      break;
    case 'expression':
      add(...FOUR_INPUT, 'sign', 'wrong-value', ...(set('require') || set('form') ? ['wrong-form'] : []));
      break;
    case 'vector':
      if (set('colouring'))
        add(
          ...FOUR_INPUT,
          'uncoloured',
          'neighbours-share',
          ...(options.colouring.trim() === 'fewest' ? ['too-many-colours'] : []),
          'wrong-value',
        );
      else add(...FOUR_INPUT, 'sign', 'swapped-components', 'wrong-value');
      break;
    case 'point':
      add(...FOUR_INPUT, 'swapped-components', 'wrong-value');
      break;
    case 'choice':
    case 'position':
      add('syntax', 'wrong-value');
      break;
    case 'matrix': {
      add(...FOUR_INPUT, 'sign', 'swapped-rows', 'swapped-columns', 'wrong-value');
      const shape = expectShape(String(answer.expect ?? ''));
      const rows = options.rows?.trim();
      const cols = options.cols?.trim();
      const square = rows && cols ? rows === cols : shape === undefined || shape.rows === shape.cols;
      if (square && !shape?.symmetric && (shape === undefined || shape.rows > 1)) add('transposed');
      break;
    }
    case 'direction':
      add(
        ...FOUR_INPUT,
        'precision',
        'swapped-components',
        'wrong-value',
        ...(options.sign?.trim() === 'positive' ? ['sign'] : []),
      );
      break;
    case 'text':
      add(
        'syntax',
        'wrong-value',
        ...(options.case?.trim() === 'sensitive' ? ['wrong-case'] : []),
        ...(options.normalize?.trim() === 'all' ? [] : ['spacing']),
        ...(options['leading-zeros']?.trim() === 'keep' ? ['leading-zeros'] : []),
      );
      break;
    case 'order': {
      const distractors = set('distractors') ? splitTopLevelLenient(options.distractors, ',') : [];
      const items = ((answer.choices ?? []) as ChoiceOption[]).filter((c) => !distractors.includes(c.id));
      add(
        'syntax',
        'missing-item',
        'adjacent-swap',
        'wrong-value',
        ...(set('distractors') ? ['distractor-used'] : []),
        ...(options.indent?.trim() === 'true' ? ['wrong-indent'] : []),
        ...(items.length >= 3 ? ['reversed-order'] : []),
      );
      break;
    }
    case 'table': {
      add('syntax');
      const grid = answer.grid as Grid | undefined;
      for (const row of grid?.rows ?? []) {
        for (const cell of row) {
          if (cell.kind !== 'asked') continue;
          if (cell.answerType === 'text') add('syntax', 'wrong-value', 'spacing');
          else
            reportableCodes({ type: 'fenn:answer', answerType: cell.answerType, options: {} }).forEach((c) =>
              codes.add(c),
            );
        }
      }
      break;
    }
    case 'fraction': {
      add('syntax', 'wrong-form', 'sign', 'reciprocal', 'added-across', 'subtracted-across', 'wrong-value');
      const forms = set('form') ? splitTopLevelLenient(options.form, ',') : [];
      for (const form of ['lowest', 'mixed', 'improper']) {
        if (forms.includes(form)) codes.add(form === 'lowest' ? 'not-lowest-terms' : `not-${form}`);
      }
      break;
    }
  }
  return codes;
}

/** A hint keyed to a code no answer of its block reports. */
export interface HintCodeProblem {
  readonly rule: 'hint-unreachable-code' | 'hint-unknown-code';
  readonly severity: 'warning' | 'error';
  readonly hint: ContentNode;
  readonly message: string;
  readonly fix: string;
}

const STANDARD_LISTED = new Set<string>([...INPUT_CODES, ...VALUE_CODES, ...TYPE_CODES]);

/** The hints of a block whose mistake code none of its answers can report. */
export function hintCodeProblems(answers: readonly ContentNode[], hints: readonly ContentNode[]): HintCodeProblem[] {
  const reportable = new Set<string>();
  const declared = new Set<string>();
  for (const answer of answers) {
    reportableCodes(answer).forEach((c) => reportable.add(c));
    ((answer.mistakes ?? []) as Mistake[]).forEach((m) => declared.add(m.code));
  }
  const suggestions = [...reportable].filter(
    (c) => !declared.has(c) && !(INPUT_CODES as readonly string[]).includes(c),
  );
  const types = [...new Set(answers.map((a) => String(a.answerType)))];
  const typeText = types.join(' and ');
  const one = answers.length === 1;
  const problems: HintCodeProblem[] = [];
  for (const hint of hints) {
    const code = hint.mistake;
    if (typeof code !== 'string' || code === '' || reportable.has(code)) continue;
    if (STANDARD_LISTED.has(code)) {
      problems.push({
        rule: 'hint-unreachable-code',
        severity: 'warning',
        hint,
        message: `hint is for "${code}", which ${one ? `this ${typeText} answer cannot` : 'no answer here can'} report with its options, so the hint never shows`,
        fix: `key the hint to a code the answer reports${suggestions.length > 0 ? ` (${suggestions.join(', ')})` : ''}, change the answer's options, or remove the hint`,
      });
    } else {
      const near = nearestName(code, reportable);
      problems.push({
        rule: 'hint-unknown-code',
        severity: 'error',
        hint,
        message: `hint is for mistake "${code}", which no answer declares`,
        fix: `${near !== undefined ? `did you mean "${near}"? ` : ''}declare it in an answer's :mistakes:, or use a code ${one ? `${article(typeText)} ${typeText} answer reports` : 'these answers report'}${suggestions.length > 0 ? ` (${suggestions.join(', ')})` : ''}`,
      });
    }
  }
  return problems;
}

/** Reports the hint code problems of a block at each hint, with the block's label. */
export function reportHintCodes(
  ctx: DirectiveContext,
  answers: readonly ContentNode[],
  hints: readonly ContentNode[],
): void {
  for (const problem of hintCodeProblems(answers, hints)) {
    ctx.lowering.report(problem.severity, problem.rule, problem.hint, problem.message, problem.fix, ctx.label);
  }
}
