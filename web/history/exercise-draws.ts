// An exercise's variant drawn as the reader draws it, for the rules that look at drawn values.
import { type DrawnVariant, drawVariant, parseVars } from '../reader/math/variants';
import type { ContentNode } from '../reader/package/content';

/** What a draw needs of the book. */
export interface DrawBook {
  readonly bookId: string;
  readonly logBase: 'e' | 10;
}

/**
 * Draws made before, by everything a draw depends on (book id, logarithm base, exercise id,
 * vars, where and variant), null for one that failed: the editor checks the book after every
 * change, and most exercises did not change. Emptied when it grows past its limit.
 */
const DRAWN = new Map<string, DrawnVariant | null>();
const DRAWN_LIMIT = 20_000;

/**
 * The values of one variant of an exercise with vars, the same the reader draws; nothing when it
 * has no vars or they cannot be drawn (the self-tests report those).
 */
export function drawExerciseVariant(book: DrawBook, exercise: ContentNode, variant: number): DrawnVariant | undefined {
  if (typeof exercise.vars !== 'string' || exercise.vars.trim() === '') return undefined;
  const vars = exercise.vars;
  const where = typeof exercise.where === 'string' ? exercise.where : undefined;
  const exerciseId = String(exercise.id ?? '');
  const key = [book.bookId, book.logBase, exerciseId, variant, where ?? '', vars].join('\u0000');
  const known = DRAWN.get(key);
  if (known !== undefined) return known ?? undefined;
  let drawn: DrawnVariant | null;
  try {
    drawn = drawVariant(parseVars(vars, { logBase: book.logBase, where }), {
      bookId: book.bookId,
      exerciseId,
      variant,
    });
  } catch {
    drawn = null;
  }
  if (DRAWN.size >= DRAWN_LIMIT) DRAWN.clear();
  DRAWN.set(key, drawn);
  return drawn ?? undefined;
}
