// What the author tools do to the preview's progress and what they read of it: reset the book's
// rows, pass a gate by hand, take back a committed prediction, and the summary of gates,
// exercises, predictions and reviews at the preview clock's time.
import { cardDue, firstCard } from '../records/cards';
import { Progress } from '../records/progress';
import { buildProgressIndex, type ContentNode, type ProgressIndex } from '../records/progress-index';
import { PROGRESS_LISTS } from '../records/profile';
import type { LearnerStore } from '../records/store';
import type { PreviewStore } from './preview-store';

/** A gate as the summary shows it. */
export interface GateSummary {
  readonly id: string;
  readonly chapter: string;
  readonly certifies: readonly string[];
  readonly passed: boolean;
  /** Passed and recorded, though its requirement is not met: passed here by hand. */
  readonly jumped: boolean;
}

/** An exercise as the summary shows it. */
export interface ExerciseSummary {
  readonly id: string;
  readonly chapter: string;
  readonly variants: number;
  readonly variant: number;
  readonly locked: boolean;
  /** The variant shown now was picked in the tools, after every stored row for the exercise. */
  readonly picked: boolean;
}

/** The preview progress at the clock's time. */
export interface ProgressSummary {
  readonly gates: readonly GateSummary[];
  readonly exercises: readonly ExerciseSummary[];
  readonly predictions: ReadonlySet<string>;
  readonly dueConcepts: readonly string[];
  readonly learned: readonly string[];
  readonly reviewItems: number;
}

/** A number and its word, in the plural for every number but 1: 1 error, 2 errors, 0 warnings. */
export function countPhrase(n: number, word: string, plural = `${word}s`): string {
  return `${n} ${n === 1 ? word : plural}`;
}

/** The progress index of a preview book. */
export function previewIndex(book: {
  manifest: { id: string };
  graph: { concepts: Record<string, unknown> };
  chapters: readonly { file: string; children?: unknown[] }[];
}): ProgressIndex {
  return buildProgressIndex({
    bookId: book.manifest.id,
    graph: book.graph as never,
    chapters: book.chapters as readonly { file: string; children?: ContentNode[] }[],
  });
}

/** Reads the book's rows and sums up its progress at `now`. */
export async function progressSummary(
  store: PreviewStore,
  index: ProgressIndex,
  now: number,
): Promise<ProgressSummary> {
  const bookId = index.bookId;
  const [attempts, shown, gates, concepts, predictions, storedShown] = await Promise.all([
    store.listAttempts(bookId),
    store.listShown(bookId),
    store.listGates(bookId),
    store.listConcepts(bookId),
    store.listPredictions(bookId),
    store.inner.listShown(bookId),
  ]);
  const progress = new Progress(index, { attempts, shown, gates, concepts });
  const picks = store.picked(bookId);
  const gateRows = [...index.gates.values()].map((g) => {
    const status = progress.gateStatus(g.id);
    return {
      id: g.id,
      chapter: g.chapter,
      certifies: g.certifies,
      passed: status.passed,
      jumped: status.recorded && !status.met,
    };
  });
  const exercises = [...index.exercises.values()].map((e) => {
    const status = progress.exerciseStatus(e.id);
    const newestStored = storedShown
      .filter((r) => r.exerciseId === e.id)
      .reduce((m, r) => Math.max(m, r.ts), -Infinity);
    const lastPick = picks.filter((p) => p.exerciseId === e.id).at(-1);
    return {
      id: e.id,
      chapter: e.chapter,
      variants: e.variants,
      variant: status.currentVariant,
      locked: status.locked,
      picked: lastPick !== undefined && lastPick.ts > newestStored && lastPick.variant === status.currentVariant,
    };
  });
  const states = [...index.concepts.keys()].map((id) => [id, progress.conceptState(id, now)] as const);
  return {
    gates: gateRows,
    exercises,
    predictions: new Set(predictions.map((p) => p.exploreId)),
    dueConcepts: states.filter(([, s]) => s === 'due').map(([id]) => id),
    learned: states.filter(([, s]) => s === 'learned' || s === 'due' || s === 'shaky').map(([id]) => id),
    reviewItems: progress.reviewSession(now).items.length,
  };
}

/** Removes every progress row of the book from the preview profile, and its variant picks. */
export async function resetProgress(store: PreviewStore, bookId: string): Promise<void> {
  store.clearPicks(bookId);
  const doc = await store.exportProfile();
  const kept: Record<string, unknown> = { ...doc };
  for (const list of PROGRESS_LISTS) {
    kept[list] = (doc[list] as { bookId: string }[]).filter((row) => row.bookId !== bookId);
  }
  await store.importProfile(kept, { replace: true });
}

/** Records a gate as passed at `now`, making its concepts learned; answers the concepts made learned. */
export async function passGate(
  store: LearnerStore,
  index: ProgressIndex,
  gateId: string,
  now: number,
): Promise<string[]> {
  const gate = index.gates.get(gateId);
  if (!gate) throw new Error(`the book has no gate "${gateId}"`);
  const t = Math.floor(now);
  const bookId = index.bookId;
  const learnedStates = new Set(['learned', 'due', 'shaky']);
  const existing = new Map((await store.listConcepts(bookId)).map((c) => [c.conceptId, c]));
  const fresh = gate.certifies
    .filter((id) => !learnedStates.has(existing.get(id)?.state ?? ''))
    .map((conceptId) => {
      const card = firstCard(t);
      return { bookId, conceptId, state: 'learned' as const, card, dueAt: cardDue(card) };
    });
  await store.transaction(async (tx) => {
    await tx.recordGatePass({ bookId, gateId, passedAt: t });
    for (const concept of fresh) await tx.upsertConcept(concept);
  });
  return fresh.map((c) => c.conceptId);
}

/** A prediction a chapter asks for: the explore (or code cell prediction) id and how the tools name it. */
export interface ChapterPrediction {
  readonly id: string;
  readonly label: string;
}

/** The id as a title: runs of "-" and "_" as spaces, the first letter in upper case. */
function titleOf(id: string): string {
  const words = id.replace(/[-_]+/g, ' ').trim();
  return words === '' ? id : words[0].toUpperCase() + words.slice(1);
}

/** The predictions a chapter asks for, in document order (explores and cells are not searched inside). */
export function chapterPredictions(chapter: { children?: readonly unknown[] }): ChapterPrediction[] {
  const out: ChapterPrediction[] = [];
  const visit = (node: unknown) => {
    if (!node || typeof node !== 'object') return;
    const n = node as {
      type?: string;
      id?: unknown;
      predict?: unknown;
      predicts?: unknown;
      number?: unknown;
      children?: unknown;
    };
    if (n.type === 'fenn:explore') {
      if (n.predict && typeof n.id === 'string') {
        const title = titleOf(n.id);
        out.push({
          id: n.id,
          label: n.number !== undefined ? `Figure ${String(n.number)}: ${title}` : `Explore: ${title}`,
        });
      }
      return;
    }
    if (n.type === 'fenn:cell') {
      for (const p of Array.isArray(n.predicts) ? n.predicts : []) {
        const id = (p as { id?: unknown }).id;
        if (typeof id === 'string') out.push({ id, label: `Code cell: ${titleOf(id)}` });
      }
      return;
    }
    if (Array.isArray(n.children)) n.children.forEach(visit);
  };
  (chapter.children ?? []).forEach(visit);
  return out;
}

/** Takes back the book's predictions for one explore; answers how many were removed. */
export async function resetPrediction(store: LearnerStore, bookId: string, exploreId: string): Promise<number> {
  const doc = await store.exportProfile();
  const keep = doc.predictions.filter((p) => !(p.bookId === bookId && p.exploreId === exploreId));
  const removed = doc.predictions.length - keep.length;
  if (removed > 0) await store.importProfile({ ...doc, predictions: keep }, { replace: true });
  return removed;
}
