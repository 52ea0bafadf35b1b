// Reading a learner's expression: parse in learner mode, check the names,
// evaluate, and word every problem in the learner's language.
import type { Words } from '../../i18n';
import {
  ExprError,
  check,
  freeForm,
  implicitProductNotes,
  isFunctionName,
  makeEnv,
  parseExpression,
  tryEvaluate,
  type Env,
  type FreeForm,
  type LearnerMessage,
  type Node,
  type Value,
} from '../expr';
import { expressionTex } from '../math/tex';
import { isEnglish, isKnownMessage, renderMessage, sentence, upperFirst } from '../math/messages';
import { answerText } from './answer-words';
import type { Preview, Problem, ReadResult } from './checker';

/** The scope a learner's expression is read in: its free letters, its allowance, its log base. */
export interface LearnerScope {
  readonly form: FreeForm;
  /** The environment a text is checked (and, without free letters, evaluated) in: the learner's allowance. */
  readonly env: Env;
  readonly words: Words;
}

/** The learner scope of an answer part. */
export function learnerScope(options: {
  free?: readonly string[];
  allow?: readonly string[];
  logBase?: 'e' | 10;
  words: Words;
}): LearnerScope {
  const form = freeForm({ free: options.free ?? [], allow: options.allow ?? [], logBase: options.logBase });
  // Free letters are bound to 0 so that names are checked; their values come per sample point.
  const env =
    form.free.length === 0
      ? makeEnv({ allowance: form.allowance, logBase: form.logBase })
      : form.env(Object.fromEntries(form.free.map((letter) => [letter, 0])));
  return { form, env, words: options.words };
}

/** A learner expression read: the tree and its value. */
export interface ReadExpression {
  readonly node: Node;
  readonly value: Value;
}

/** Whether every number in a value is finite; booleans and texts always are. */
export function isFiniteValue(value: Value): boolean {
  switch (value.kind) {
    case 'number':
    case 'quantity':
      return Number.isFinite(value.value);
    case 'vector':
      return value.items.every(Number.isFinite);
    case 'matrix':
      return value.rows.every((row) => row.every(Number.isFinite));
    case 'list':
      return value.items.every((item) => item.kind === 'string' || Number.isFinite(item.value));
    default:
      return true;
  }
}

const said = (words: Words, key: string, params?: Record<string, string | number>): string =>
  answerText(words, { key, params });

/** The learner text of a learner message, its first letter raised. */
function learnerText(words: Words, message: LearnerMessage): string {
  return upperFirst(renderMessage(words, message));
}

/** The functions a fix names: each name followed by an opening parenthesis. */
function namedFunctions(fix: string): string[] {
  return [...fix.matchAll(/([A-Za-z_][A-Za-z0-9_]*)\(/g)].map((m) => m[1]);
}

/** The error's fix as a learner sentence, when it names no function the learner may not use. */
function keptFix(error: ExprError, scope: LearnerScope): string | undefined {
  if (error.fix === undefined) return undefined;
  const allowed = namedFunctions(error.fix).every(
    (name) => !isFunctionName(name) || scope.form.allowance.functions.has(name),
  );
  if (!allowed) return undefined;
  const { words } = scope;
  if (error.learner?.fix && isKnownMessage(error.learner.fix)) return sentence(renderMessage(words, error.learner.fix));
  return isEnglish(words) ? sentence(error.fix) : undefined;
}

/** The generic wording of an error: its learner text when the catalogue knows it, else its message in English, else the key's text. */
function genericWording(error: ExprError, key: string, scope: LearnerScope): string {
  const { words } = scope;
  const learner = error.learner
    ? { key: error.learner.key, ...(error.learner.params ? { params: error.learner.params } : {}) }
    : undefined;
  if (learner && isKnownMessage(learner)) return learnerText(words, learner);
  return isEnglish(words) ? sentence(error.message) : said(words, key);
}

const withFix = (text: string, fix: string | undefined): string => (fix ? `${text} ${fix}` : text);

/** The worded unknown name of an "unknown name" error, or nothing when the message is another one. */
function unknownName(error: ExprError, scope: LearnerScope): string | undefined {
  const name = /^unknown name "([^"]+)"$/.exec(error.message)?.[1];
  if (name === undefined) return undefined;
  const { words, form } = scope;
  const apply = error.fix ? /^to apply ([A-Za-z_][A-Za-z0-9_]*), write (.+)$/.exec(error.fix) : null;
  if (apply && form.allowance.functions.has(apply[1]))
    return said(words, 'input.didYouMean', { call: apply[2], fn: apply[1] });
  const glued = /^([A-Za-z]+)(\d+)$/.exec(name);
  if (glued && (form.free.includes(glued[1]) || form.allowance.constants.has(glued[1]))) {
    return said(words, 'input.gluedName', { name, base: glued[1], digits: glued[2] });
  }
  if (form.free.length === 0) return said(words, 'input.nameNoVariables', { name });
  return said(words, 'input.nameOnlyVariables', { name, names: words.list([...form.free]), n: form.free.length });
}

/** The learner problem of an expression error. */
export function learnerProblem(error: ExprError, scope: LearnerScope, text = ''): Problem {
  const { words } = scope;
  switch (error.code) {
    case 'unknown-variable':
      return {
        code: 'unknown-variable',
        message:
          unknownName(error, scope) ??
          withFix(genericWording(error, 'input.unreadable.name', scope), keptFix(error, scope)),
      };
    case 'unknown-function': {
      const name =
        /"([^"]*)"/.exec(error.message)?.[1] ?? (error.span ? text.slice(error.span.start, error.span.end) : '');
      const fix = keptFix(error, scope);
      if (error.message.startsWith('the function'))
        return { code: 'syntax', message: withFix(said(words, 'input.functionNotAllowed', { name }), fix) };
      if (error.message.startsWith('unknown function'))
        return { code: 'syntax', message: withFix(said(words, 'input.unknownFunction', { name }), fix) };
      return { code: 'syntax', message: withFix(genericWording(error, 'input.unreadable', scope), fix) };
    }
    case 'wrong-units':
      return {
        code: 'wrong-units',
        message: withFix(genericWording(error, 'input.unreadable.units', scope), keptFix(error, scope)),
      };
    case 'type':
      return {
        code: 'syntax',
        message: withFix(genericWording(error, 'input.unreadable.type', scope), keptFix(error, scope)),
      };
    default:
      return {
        code: 'syntax',
        message: withFix(genericWording(error, 'input.unreadable', scope), keptFix(error, scope)),
      };
  }
}

/** Parses and checks a learner's text in learner mode; an error is worded as a problem. */
export function parseLearner(
  text: string,
  scope: LearnerScope,
): { readonly node: Node } | { readonly problem: Problem } {
  try {
    const node = parseExpression(text, scope.form.parseOptions());
    check(node, scope.env);
    return { node };
  } catch (e) {
    if (e instanceof ExprError) return { problem: learnerProblem(e, scope, text) };
    throw e;
  }
}

/** Reads a learner's text to a value: parse, check the names, evaluate, and keep only finite values. */
export function readLearner(text: string, scope: LearnerScope): ReadResult<ReadExpression> {
  const parsed = parseLearner(text, scope);
  if ('problem' in parsed) return parsed;
  const result = tryEvaluate(parsed.node, scope.env);
  const { words } = scope;
  if (result.status === 'error') return { problem: learnerProblem(result.error, scope, text) };
  if (result.status === 'undefined') {
    if (result.learner && isKnownMessage(result.learner)) {
      return {
        problem: {
          code: 'wrong-value',
          message: said(words, 'answer.noRealValue', { reason: renderMessage(words, result.learner) }),
        },
      };
    }
    const message = isEnglish(words)
      ? said(words, 'answer.noRealValue', { reason: result.reason })
      : said(words, 'answer.noRealValueBare');
    return { problem: { code: 'wrong-value', message } };
  }
  if (!isFiniteValue(result.value)) return { problem: { code: 'syntax', message: said(words, 'answer.tooLarge') } };
  return { value: { node: parsed.node, value: result.value } };
}

/** The notes on a parsed learner text, worded for the learner (kept in English only when the catalogue lacks them). */
export function learnerNotes(node: Node, words: Words): Preview['notes'] {
  return implicitProductNotes(node).flatMap((note) => {
    if (isKnownMessage(note.learner)) return [{ message: renderMessage(words, note.learner), span: note.span }];
    return isEnglish(words) ? [{ message: note.message, span: note.span }] : [];
  });
}

/** The live preview of a learner's text: nothing for a blank, its TeX and notes when it reads, else its problem. */
export function learnerPreview(text: string, scope: LearnerScope): Preview {
  if (text.trim() === '') return { notes: [] };
  const parsed = parseLearner(text, scope);
  if ('problem' in parsed) return { notes: [], problem: parsed.problem };
  return { tex: expressionTex(parsed.node), notes: learnerNotes(parsed.node, scope.words) };
}

/** The learner wording of an expression error for the exercise interface: its own message in English, else its learner text. */
export function expressionErrorWording(error: ExprError, words: Words): string {
  if (isEnglish(words)) return error.message;
  return error.learner && isKnownMessage(error.learner) ? learnerText(words, error.learner) : error.message;
}
