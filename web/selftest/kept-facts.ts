// What the first pass of a self-test learnt that the second needs, kept by the native side across
// the reload.

/** What the first pass learnt that the second needs (kept in the stash across the reload). */
export interface KeptFacts {
  bookId?: string;
  chapter1?: string;
  exerciseTried?: string;
  exercise?: { id: string; variant: number; submittedAt: number };
  prediction?: { anchor: string };
  hint?: { id: string };
  codeChapter?: string;
  hostCalls?: unknown;
}
