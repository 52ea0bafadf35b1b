// The label and iteration rules of explores: labels that fit beside a slider and tell the controls
// apart, and steps that change model items a whole number of times, at most a thousand.
import { paramControl } from '../reader/explore/compile';
import type { ContentNode } from '../reader/package/content';
import type { CheckContext } from './context';

/** The longest label a control or readout may have, in code points. */
export const LABEL_LIMIT = 40;

/** The most steps an explore takes. */
export const STEP_LIMIT = 1000;

const isRecord = (x: unknown): x is Record<string, unknown> => typeof x === 'object' && x !== null && !Array.isArray(x);
const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const listOf = (x: unknown): Record<string, unknown>[] => (Array.isArray(x) ? x.filter(isRecord) : []);

/** One explore's label and iteration findings, reported as errors that break it. */
function exploreFindings(context: CheckContext, file: string, node: ContentNode): void {
  const id = String(node.id ?? '');
  const directive = `explore ${id}`;
  const owner = `explore:${id}`;
  const start = lineOf(node) ?? 1;
  const error = (rule: string, option: string, message: string, fix: string) => {
    context.error(rule, file, context.optionLine(file, start, option), message, fix, directive);
    context.brokenBlocks.add(owner);
  };
  const params = listOf(node.params);

  // Labels: short, plain words, each its own.
  const labelled = [
    ...params.map((p) => ({ what: `:params: ${String(p.name)}`, label: p.label, option: 'params' })),
    ...listOf(node.readout).map((r) => ({ what: `:readout: ${String(r.expr)}`, label: r.label, option: 'readout' })),
  ];
  const seen = new Map<string, string>();
  for (const { what, label, option } of labelled) {
    if (typeof label !== 'string') continue;
    const length = [...label].length;
    if (length > LABEL_LIMIT)
      error(
        'explore-label',
        option,
        `${what} has the label "${label}", ${length} characters long; a label must fit beside a slider on a phone`,
        `shorten it to ${LABEL_LIMIT} characters or fewer, such as one or two words`,
      );
    if (/[{}$\\]/.test(label))
      error(
        'explore-label',
        option,
        `${what} has the label "${label}", with math or braces in it; an as label is plain text`,
        'write the label in words, such as as jump; without as the name is set as math',
      );
    const key = label.trim().toLowerCase();
    const other = seen.get(key);
    if (other !== undefined)
      error(
        'explore-label',
        option,
        `${what} has the label "${label}", which ${other} already has; two controls or readouts with one name cannot be told apart`,
        'give each its own label',
      );
    else seen.set(key, what);
  }

  // Iteration: a step changes model items, each once, a whole number of times.
  const iterate = isRecord(node.iterate) ? node.iterate : undefined;
  if (!iterate) return;
  const modelItems = new Set(listOf(node.model).map((m) => String(m.name)));
  const assigned = new Set<string>();
  for (const item of listOf(iterate.step)) {
    const name = String(item.name);
    if (assigned.has(name)) {
      error(
        'iterate-step',
        'step',
        `:step: assigns ${name} twice`,
        'assign each item once per step; write the update in one expression',
      );
      continue;
    }
    assigned.add(name);
    if (!modelItems.has(name))
      error(
        'iterate-step',
        'step',
        `:step: ${name} has no starting value: "${name}" is not a model item`,
        `give ${name} its value at step 0 in :model: (${name} = ...); a step changes model items`,
      );
  }
  const repeat = typeof iterate.repeat === 'string' ? iterate.repeat.trim() : '';
  const param = params.find((p) => p.name === repeat);
  if (!param) return;
  let control;
  try {
    control = paramControl(param as ContentNode, 'plane');
  } catch {
    return; // a parameter that cannot be read is the compiler's finding
  }
  const { min, max, step } = control;
  if (min === undefined || max === undefined) return;
  if (min < 0 || max > STEP_LIMIT)
    error(
      'iterate-repeat',
      'repeat',
      `:repeat: ${repeat} ranges over ${min}..${max}, but an explore takes 0 to ${STEP_LIMIT} steps`,
      `give ${repeat} a range inside 0..${STEP_LIMIT}`,
    );
  if (!Number.isInteger(min) || (step !== undefined && !Number.isInteger(step)))
    error(
      'iterate-repeat',
      'repeat',
      `:repeat: ${repeat} is a slider that stops between whole numbers, but steps are counted whole`,
      `write ${repeat} = ... in ${Math.round(min)}..${Math.round(max)} step 1`,
    );
}

/** The label and iteration rules of every explore that has something to check. */
export function exploreRules(context: CheckContext): void {
  for (const { node, file } of context.explores) {
    const id = String(node.id ?? '');
    if (listOf(node.params).length === 0 && context.brokenBlocks.has(`explore:${id}`)) continue;
    exploreFindings(context, file, node);
  }
}
