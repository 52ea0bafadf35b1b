// A check that may not skip quietly when the book shows it should have found its target.
import { SelfTestFailure, SelfTestSkip } from './results';

/**
 * Runs `check`; a skip that is not `locked` fails when `expectation()` names what the book
 * shows, since then the page's markup, not the book, made the check miss.
 */
export function guardedCheck(check: () => Promise<unknown>, expectation: () => string | null | undefined) {
  return async (): Promise<unknown> => {
    const answer = await check();
    if (!(answer instanceof SelfTestSkip) || answer.detail.locked === true) return answer;
    const expected = expectation();
    if (!expected) return answer;
    const reason = typeof answer.detail.reason === 'string' ? ` (${answer.detail.reason})` : '';
    throw new SelfTestFailure(`skipped${reason}, but ${expected}: the reader's markup may have changed`, answer.detail);
  };
}
