// An exercise's variant drawn as the reader draws it, for the rules that look at drawn values.
import { type DrawnVariant, drawVariant, parseVars } from '../reader/math/variants';
import type { ContentNode } from '../reader/package/content';

/** What a draw needs of the book. */
export interface DrawBook {
  readonly bookId: string;
  readonly logBase: 'e' | 10;
}

/**
 * The values of one variant of an exercise with vars, the same the reader draws; nothing when it
 * has no vars or they cannot be drawn (the self-tests report those).
 */
export function drawExerciseVariant(book: DrawBook, exercise: ContentNode, variant: number): DrawnVariant | undefined {
  if (typeof exercise.vars !== 'string' || exercise.vars.trim() === '') return undefined;
  try {
    const where = typeof exercise.where === 'string' ? exercise.where : undefined;
    const parsed = parseVars(exercise.vars, { logBase: book.logBase, where });
    return drawVariant(parsed, { bookId: book.bookId, exerciseId: String(exercise.id ?? ''), variant });
  } catch {
    return undefined;
  }
}
