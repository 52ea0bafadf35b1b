// The texts a learner would type to answer an exercise variant rightly: the checkers' own
// expected texts under the variant's drawn values, so the self-test answers as the reader checks.
import type { ContentNode } from '../reader/package/content';

/** One answer part's id and the text to type into its field (undefined when the part has none). */
export interface ExpectedAnswer {
  part: string;
  text: string | undefined;
}

/**
 * The expected answer of each part of `exercise` in `variant`, in part order. The checkers are
 * loaded on first use, so the page's start does not carry them.
 */
export async function expectedAnswers(
  exercise: ContentNode,
  bookId: string,
  variant: number,
): Promise<ExpectedAnswer[]> {
  const { prepareVariant } = await import('../reader/answers');
  const prepared = prepareVariant(exercise, { bookId, variant });
  return prepared.parts.map((checker) => ({
    part: checker.id,
    text: (checker as { expectedText?: () => string | undefined }).expectedText?.(),
  }));
}
