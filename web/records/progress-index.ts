import type { ChoicePart } from './history';

/** The least of a content tree the progress model reads. */
export interface ContentNode {
  type: string;
  children?: ContentNode[];
  [field: string]: unknown;
}

/** The concept graph as the progress model reads it: each concept's title and prerequisites. */
export interface BookGraph {
  concepts: Record<string, { title?: string; requires?: string[] } | undefined>;
}

/** What the progress model reads of a book: its id, concept graph and chapters. */
export interface BookContent {
  bookId: string;
  graph: BookGraph;
  chapters: readonly { file: string; children?: ContentNode[] }[];
}

/** An exercise as the progress model knows it: concepts, variants, choice parts and place in the book. */
export interface ExerciseEntry {
  id: string;
  concepts: string[];
  variants: number;
  allChoice: boolean;
  /** Answered by code (the exercise names a grader or a runtime) rather than by answer parts. */
  code: boolean;
  choiceParts: ChoicePart[];
  order: number;
  chapter: string;
}

/** A checkpoint as the progress model knows it: the concepts it certifies and the exercises it requires. */
export interface GateEntry {
  id: string;
  certifies: string[];
  requires: { kind: 'all' | 'k-of'; k: number; exercises: string[] };
  order: number;
  chapter: string;
}

/** A concept as the progress model knows it: prerequisites, the checkpoints that certify it and the exercises on it. */
export interface ConceptEntry {
  id: string;
  title: string;
  requires: string[];
  order: number;
  certifiedBy: string[];
  exercises: string[];
}

/** A book's exercises, checkpoints and concepts looked up by id, built once per book. */
export interface ProgressIndex {
  bookId: string;
  exercises: Map<string, ExerciseEntry>;
  gates: Map<string, GateEntry>;
  concepts: Map<string, ConceptEntry>;
}

function idList(value: unknown): string[] {
  const list = Array.isArray(value) ? value : typeof value === 'string' ? value.split(/[\s,]+/u) : [];
  return [...new Set(list.filter((x): x is string => typeof x === 'string' && x !== ''))];
}

function answersOf(node: ContentNode): ContentNode[] {
  return (node.children ?? []).filter((child) => child.type === 'fenn:answer');
}

function exerciseEntry(node: ContentNode, order: number, chapter: string): ExerciseEntry {
  const answers = answersOf(node);
  const isCode = node.grader !== undefined || node.runtime !== undefined;
  const allChoice =
    !isCode && answers.length > 0 && answers.every((a) => a.answerType === 'choice' || a.answerType === 'order');
  const variants = Number.isInteger(node.variants) && (node.variants as number) >= 1 ? (node.variants as number) : 1;
  const choiceParts: ChoicePart[] = allChoice
    ? answers
        .filter((a) => a.answerType === 'choice')
        .map((a) => ({
          id: String(a.id ?? ''),
          options: idList(Array.isArray(a.choices) ? (a.choices as { id?: unknown }[]).map((c) => c?.id) : []),
          multiple: String((a.options as { multiple?: unknown } | undefined)?.multiple ?? '').trim() === 'true',
        }))
    : [];
  return {
    id: node.id as string,
    concepts: idList(node.concepts),
    variants,
    allChoice,
    code: isCode,
    choiceParts,
    order,
    chapter,
  };
}

function gateEntry(node: ContentNode, order: number, chapter: string): GateEntry {
  const requires = (node.requires ?? {}) as { kind?: unknown; k?: unknown; exercises?: unknown };
  const exercises = idList(requires.exercises);
  const kind = requires.kind === 'k-of' ? 'k-of' : 'all';
  const k =
    kind === 'all' ? exercises.length : Number.isInteger(requires.k) ? (requires.k as number) : exercises.length;
  return { id: node.id as string, certifies: idList(node.certifies), requires: { kind, k, exercises }, order, chapter };
}

/** Walks the chapters in order, depth first, to find the book's exercises, gates and concepts. */
export function buildProgressIndex(book: BookContent): ProgressIndex {
  const exercises = new Map<string, ExerciseEntry>();
  const gates = new Map<string, GateEntry>();
  const walk = (nodes: readonly ContentNode[] | undefined, chapter: string): void => {
    for (const node of nodes ?? []) {
      if (node.type === 'fenn:exercise') {
        if (typeof node.id === 'string' && !exercises.has(node.id)) {
          exercises.set(node.id, exerciseEntry(node, exercises.size, chapter));
        }
      } else if (node.type === 'fenn:gate') {
        if (typeof node.id === 'string' && !gates.has(node.id))
          gates.set(node.id, gateEntry(node, gates.size, chapter));
      } else if (node.children) walk(node.children, chapter);
    }
  };
  for (const chapter of book.chapters) walk(chapter.children, chapter.file);

  const concepts = new Map<string, ConceptEntry>();
  Object.entries(book.graph?.concepts ?? {}).forEach(([id, concept], order) => {
    concepts.set(id, {
      id,
      title: typeof concept?.title === 'string' ? concept.title : id,
      requires: idList(concept?.requires),
      order,
      certifiedBy: [...gates.values()].filter((g) => g.certifies.includes(id)).map((g) => g.id),
      exercises: [...exercises.values()].filter((e) => e.concepts.includes(id)).map((e) => e.id),
    });
  });
  return { bookId: book.bookId, exercises, gates, concepts };
}
