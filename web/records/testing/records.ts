// Learner records for tests, each test naming only the members it is about.
import type { AttemptRecord } from '../types';

/** An attempt on exercise "e" of book "b", variant 0 at stamp 10, passed with no parts and no help; `over` replaces any member. */
export function attempt(over: Partial<AttemptRecord> = {}): AttemptRecord {
  return {
    bookId: 'b',
    exerciseId: 'e',
    variant: 0,
    ts: 10,
    status: 'pass',
    parts: [],
    hintsUsed: 0,
    revealed: false,
    review: false,
    ...over,
  };
}
