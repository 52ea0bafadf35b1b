// Whether the concept graph and the gates can ever be passed: prerequisites that exist and
// form no cycle, concepts that exercises practise and gates certify, gates whose lists hold
// enough real exercises, and the locking rule played out until nothing changes.
import type { ContentNode } from '../reader/package/content';
import type { CheckContext, Located } from './context';

interface Gate {
  readonly id: string;
  readonly file: string;
  readonly line?: number;
  readonly certifies: readonly string[];
  readonly kind: 'all' | 'k-of';
  readonly k: number;
  readonly exercises: readonly string[];
}

const lineOf = (node: ContentNode): number | undefined => node.position?.start?.line;
const strings = (value: unknown): string[] => (Array.isArray(value) ? value.filter((v) => typeof v === 'string') : []);
const quotedList = (names: readonly string[]) => names.map((n) => `"${n}"`).join(', ');

function gateOf({ node, file }: Located): Gate {
  const requires = (node.requires ?? {}) as { kind?: string; k?: number; exercises?: unknown };
  const exercises = strings(requires.exercises);
  const kind = requires.kind === 'k-of' ? 'k-of' : 'all';
  return {
    id: String(node.id ?? ''),
    file,
    line: lineOf(node),
    certifies: strings(node.certifies),
    kind,
    k: kind === 'all' ? exercises.length : Number(requires.k ?? exercises.length),
    exercises,
  };
}

/** Runs the graph and gate rules in their order. */
export function graphRules(context: CheckContext): void {
  const graph = context.book.graph as { concepts?: Record<string, { requires?: readonly string[] }> } | undefined;
  if (!graph?.concepts) return;
  const concepts = graph.concepts;
  const ids = Object.keys(concepts);
  const conceptLine = (id: string) => context.yamlKeyLine('graph.yml', id);
  const requiresOf = (id: string) => strings(concepts[id]?.requires);

  // 1. Prerequisites that are no concept.
  for (const id of ids) {
    for (const prerequisite of requiresOf(id)) {
      if (Object.hasOwn(concepts, prerequisite)) continue;
      context.error(
        'graph-unknown-prerequisite',
        'graph.yml',
        conceptLine(id),
        `concept "${id}" requires "${prerequisite}", which is not a concept in graph.yml`,
        `add "${prerequisite}" under concepts:, or correct the name in requires`,
      );
    }
  }

  // 2. Cycles, each reported where the walk re-enters it.
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const walk = (id: string): void => {
    state.set(id, 'open');
    path.push(id);
    for (const next of requiresOf(id)) {
      if (!Object.hasOwn(concepts, next)) continue;
      if (state.get(next) === 'open') {
        const cycle = [...path.slice(path.indexOf(next)), next];
        context.error(
          'graph-cycle',
          'graph.yml',
          conceptLine(id),
          `the concept graph has a cycle: ${cycle.join(' requires ')}`,
          'remove one of these requires so that no concept depends on itself',
        );
      } else if (!state.has(next)) {
        walk(next);
      }
    }
    path.pop();
    state.set(id, 'done');
  };
  for (const id of ids) if (!state.has(id)) walk(id);

  // 3. Concepts of exercises and gates that the graph does not have.
  const gates = context.gates.map(gateOf);
  for (const { node, file } of context.exercises) {
    const id = String(node.id ?? '');
    const line = context.optionLine(file, lineOf(node) ?? 1, 'concepts');
    for (const name of strings(node.concepts)) {
      if (Object.hasOwn(concepts, name)) continue;
      context.error(
        'concept-unknown',
        file,
        line,
        `concept "${name}" is not in graph.yml`,
        `add "${name}: { title: ... }" under concepts: in graph.yml, or correct the name`,
        `exercise ${id}`,
      );
    }
  }
  for (const gate of gates) {
    const line = context.optionLine(gate.file, gate.line ?? 1, 'certifies');
    for (const name of gate.certifies) {
      if (Object.hasOwn(concepts, name)) continue;
      context.error(
        'concept-unknown',
        gate.file,
        line,
        `gate certifies "${name}", which is not a concept in graph.yml`,
        `add "${name}: { title: ... }" under concepts: in graph.yml, or correct the name`,
        `gate ${gate.id}`,
      );
    }
  }

  // 4. Concepts no gate certifies, and concepts with few exercises.
  const certified = new Set(gates.flatMap((g) => g.certifies));
  const exerciseCount = new Map<string, number>();
  for (const { node } of context.exercises) {
    for (const name of new Set(strings(node.concepts))) exerciseCount.set(name, (exerciseCount.get(name) ?? 0) + 1);
  }
  for (const id of ids) {
    if (!certified.has(id)) {
      context.error(
        'concept-uncertified',
        'graph.yml',
        conceptLine(id),
        `concept "${id}" is not certified by any gate, so it can never be learned and nothing that requires it ever unlocks`,
        `add "${id}" to the :certifies: of a gate whose exercises practise it`,
      );
    }
    const n = exerciseCount.get(id) ?? 0;
    if (n < 3) {
      context.warn(
        'concept-few-exercises',
        'graph.yml',
        conceptLine(id),
        `concept "${id}" has ${n} ${n === 1 ? 'exercise' : 'exercises'}; at least 3 are recommended so reviews have unseen variants to draw on`,
        `add exercises that name "${id}" in :concepts:`,
      );
    }
  }

  // 5. Each gate's list of exercises.
  const exercises = new Map(context.exercises.map((e) => [String(e.node.id ?? ''), e]));
  const otherKinds = new Map<string, string>();
  for (const [list, word] of [
    ['explores', 'an explore'],
    ['checks', 'a check'],
    ['gates', 'a gate'],
  ] as const) {
    for (const { node } of context[list]) otherKinds.set(String(node.id ?? ''), word);
  }
  for (const gate of gates) {
    if (gate.exercises.length === 0) continue;
    const directive = `gate ${gate.id}`;
    const requiresLine = context.optionLine(gate.file, gate.line ?? 1, 'requires');
    let broken = false;
    const fail = (rule: string, line: number | undefined, message: string, fix: string) => {
      context.error(rule, gate.file, line, message, fix, directive);
      broken = true;
    };
    for (const id of gate.exercises) {
      if (exercises.has(id)) continue;
      const other = otherKinds.get(id);
      if (other !== undefined) {
        fail(
          'gate-unknown-exercise',
          requiresLine,
          `requires lists "${id}", which is ${other}, not an exercise; only exercises count toward gates`,
          `remove "${id}" from the list`,
        );
      } else {
        fail(
          'gate-unknown-exercise',
          requiresLine,
          `requires lists "${id}", which is not an exercise in this book`,
          'correct the id, or add the exercise',
        );
      }
    }
    const known = gate.exercises.filter((id) => exercises.has(id));
    if (known.length < gate.k) {
      fail(
        'gate-too-few',
        requiresLine,
        `the gate needs ${gate.k} exercises, but its list has only ${known.length}`,
        `list at least ${gate.k} exercises, or lower k`,
      );
    }
    const certifiesLine = context.optionLine(gate.file, gate.line ?? 1, 'certifies');
    for (const c of gate.certifies) {
      if (known.some((id) => strings(exercises.get(id)!.node.concepts).includes(c))) continue;
      fail(
        'gate-concept-not-covered',
        certifiesLine,
        `the gate certifies "${c}", but no exercise in its requires list names it, so it could pass without the learner ever practising "${c}"`,
        `add an exercise that names "${c}" to :requires:, or remove "${c}" from :certifies:`,
      );
    }
    for (const id of known) {
      const { node, file } = exercises.get(id)!;
      const answerTypes = context.answersOf(node).map((a) => String(a.answerType ?? ''));
      const declarative = node.grader === undefined && node.runtime === undefined && answerTypes.length > 0;
      if (declarative && answerTypes.every((t) => t === 'choice')) {
        fail(
          'gate-all-choice',
          requiresLine,
          `requires lists "${id}", whose every part is a choice; choices are the same in every variant, so it can be passed by elimination and certifies nothing`,
          `remove "${id}" from the list (keep it for practice), or give it a part that cannot be guessed`,
        );
      } else if (declarative && answerTypes.every((t) => t === 'choice' || t === 'order')) {
        fail(
          'gate-guessable',
          requiresLine,
          `requires lists "${id}", whose every part is an order or a choice; its items and options are the same in every variant, so the right arrangement can be found by trying, and it certifies nothing`,
          `remove "${id}" from the list (keep it for practice), or give it a part that changes with the variant, such as a number or a code part`,
        );
      } else if ((typeof node.variants === 'number' ? node.variants : 1) <= 1) {
        context.warn(
          'gate-single-variant',
          file,
          lineOf(node),
          `exercise "${id}" counts toward gate "${gate.id}" but has a single variant: once its solution is revealed, it counts again only after a one-day delay (SPEC 6.2.1)`,
          node.grader === undefined
            ? 'add ":vars:" and ":variants:" so that a revealed solution does not block the gate'
            : 'add ":variants:" and make the grader use the seed, so that each variant asks something different',
          `exercise ${id}`,
        );
      }
    }
    if (broken) context.brokenBlocks.add(`gate:${gate.id}`);
  }

  // 6. The locking rule, played out until nothing changes.
  lockingRule(context, gates, exercises, concepts);
}

function lockingRule(
  context: CheckContext,
  gates: readonly Gate[],
  exercises: ReadonlyMap<string, Located>,
  concepts: Readonly<Record<string, { requires?: readonly string[] }>>,
): void {
  // A prerequisite that is no concept is reported on its own; it does not also lock the gates.
  const requiresOf = (id: string) => strings(concepts[id]?.requires).filter((p) => Object.hasOwn(concepts, p));
  const conceptsOf = (id: string) =>
    strings(exercises.get(id)?.node.concepts).filter((c) => Object.hasOwn(concepts, c));
  const learned = new Set<string>();
  const passed = new Set<string>();
  /** The concepts that keep an exercise locked, for the gate asking. */
  const blockers = (exercise: string): string[] => {
    const out: string[] = [];
    for (const c of conceptsOf(exercise)) {
      for (const p of requiresOf(c)) {
        if (learned.has(p) || out.includes(p)) continue;
        const freedBy = gates.some(
          (g) => g.certifies.includes(p) && (g.exercises.includes(exercise) || g.certifies.includes(c)),
        );
        if (!freedBy) out.push(p);
      }
    }
    return out;
  };
  const passes = (gate: Gate): boolean => {
    const open = gate.exercises.filter((id) => exercises.has(id) && blockers(id).length === 0);
    return open.length >= gate.k && gate.certifies.every((c) => open.some((id) => conceptsOf(id).includes(c)));
  };
  let changed = true;
  while (changed) {
    changed = false;
    for (const gate of gates) {
      if (passed.has(gate.id) || !passes(gate)) continue;
      passed.add(gate.id);
      for (const c of gate.certifies) learned.add(c);
      changed = true;
    }
  }
  for (const gate of gates) {
    if (passed.has(gate.id) || context.brokenBlocks.has(`gate:${gate.id}`)) continue;
    const reasons: string[] = [];
    const blocking: string[] = [];
    for (const id of gate.exercises) {
      const names = blockers(id);
      if (names.length === 0) continue;
      for (const n of names) if (!blocking.includes(n)) blocking.push(n);
      const certifying = gates.filter((g) => g.certifies.some((c) => names.includes(c))).map((g) => `gate "${g.id}"`);
      reasons.push(
        `"${id}" stays locked until ${quotedList(names)} ${names.length === 1 ? 'is' : 'are'} learned` +
          (certifying.length > 0
            ? ` (certified only by ${certifying.join(' or ')}, which can never pass first)`
            : ' (no gate certifies it)'),
      );
    }
    const concepts = quotedList(blocking);
    context.error(
      'gate-never-passes',
      gate.file,
      gate.line,
      `the gate can never pass under the locking rule (SPEC 6.3): ${reasons.join('; ')}. Blocking concepts: ${concepts}`,
      blocking.length > 0
        ? `certify ${concepts} by a gate that does not depend on this one, or add the locked exercises to the :requires: of the gate that certifies ${concepts} (an exercise is open when that gate lists it, or also certifies the concept built on ${concepts})`
        : "check the gate's :requires: and :certifies:",
      `gate ${gate.id}`,
    );
  }
}
