// An answer part as a checker reads it from a `fenn:answer` node, every field
// checked for its shape so that a malformed book cannot crash a checker.
import type { ContentNode, Position } from '../package/content';

/** A wrong answer the author declared, with the code it is reported under. */
export interface DeclaredMistake {
  readonly code: string;
  readonly value: string;
  readonly cell?: string;
}

/** One option or item of a choice or order answer. */
export interface AnswerChoice {
  readonly id: string;
  readonly label: string;
  readonly children?: readonly ContentNode[];
  readonly indent?: number;
}

/** The fields of one answer part. */
export interface AnswerPart {
  readonly id: string;
  readonly answerType: string;
  readonly expect: string;
  readonly mistakes: readonly DeclaredMistake[];
  readonly allow: readonly string[];
  readonly options: Readonly<Record<string, string>>;
  readonly tolerance?: string;
  readonly units?: string;
  readonly choices: readonly AnswerChoice[];
  readonly view?: unknown;
  readonly grid?: unknown;
  readonly language?: string;
  readonly position?: Position;
}

const text = (x: unknown): string | undefined => (typeof x === 'string' ? x : undefined);
const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);

function mistakesOf(x: unknown): DeclaredMistake[] {
  if (!Array.isArray(x)) return [];
  return x.flatMap((m) => {
    if (!isRecord(m) || typeof m.code !== 'string' || typeof m.value !== 'string') return [];
    return [
      typeof m.cell === 'string' ? { code: m.code, value: m.value, cell: m.cell } : { code: m.code, value: m.value },
    ];
  });
}

function choicesOf(x: unknown): AnswerChoice[] {
  if (!Array.isArray(x)) return [];
  return x.flatMap((c) => {
    if (!isRecord(c) || typeof c.id !== 'string') return [];
    const choice: { -readonly [K in keyof AnswerChoice]: AnswerChoice[K] } = { id: c.id, label: text(c.label) ?? '' };
    if (Array.isArray(c.children)) choice.children = c.children as ContentNode[];
    if (typeof c.indent === 'number' && Number.isSafeInteger(c.indent)) choice.indent = c.indent;
    return [choice];
  });
}

function optionsOf(x: unknown): Record<string, string> {
  const out: Record<string, string> = {};
  if (!isRecord(x)) return out;
  for (const [name, value] of Object.entries(x)) if (typeof value === 'string') out[name] = value;
  return out;
}

/** The answer part of a `fenn:answer` node (or a table cell built like one). */
export function answerPartOf(node: ContentNode): AnswerPart {
  const part: { -readonly [K in keyof AnswerPart]: AnswerPart[K] } = {
    id: text(node.id) ?? '',
    answerType: text(node.answerType) ?? '',
    expect: text(node.expect) ?? '',
    mistakes: mistakesOf(node.mistakes),
    allow: Array.isArray(node.allow) ? node.allow.filter((a): a is string => typeof a === 'string') : [],
    options: optionsOf(node.options),
    choices: choicesOf(node.choices),
  };
  const tolerance = text(node.tolerance);
  if (tolerance !== undefined) part.tolerance = tolerance;
  const units = text(node.units);
  if (units !== undefined) part.units = units;
  if (node.view !== undefined) part.view = node.view;
  if (node.grid !== undefined) part.grid = node.grid;
  const language = text(node.language);
  if (language !== undefined) part.language = language;
  if (node.position) part.position = node.position;
  return part;
}
