// A part's verdict as the learner reads it: the message of its status in the
// learner's words, the diagnosed code and the detail of a failed table or order.
import type { Words } from '../../i18n/words';
import type { AttemptStatus, PartVerdict as StoredVerdict } from '../../records/types';
import { failMessageKey } from '../answers/codes';
import { feedbackDetail } from '../answers/verdict';
import type { LearnerVerdict } from './types';

/** What wording a verdict needs beside the verdict itself. */
export interface VerdictWording {
  readonly words: Words;
  /** The part's answer type; none for the code part. */
  readonly answerType?: string;
  /** A choice part that takes several options. */
  readonly multiple?: boolean;
  /** The mistake codes the exercise has hints for. */
  readonly hintCodes: ReadonlySet<string>;
  readonly showBookErrors: boolean;
}

const text = (x: unknown): string | undefined => (typeof x === 'string' ? x : undefined);

/** The verdict of one part in the learner's words. */
export function learnerVerdict(
  verdict: Pick<StoredVerdict, 'part' | 'status' | 'code' | 'message'>,
  how: VerdictWording,
): LearnerVerdict {
  const { words } = how;
  const status: AttemptStatus = verdict.status;
  const own = text(verdict.message);
  const base = { part: verdict.part, status };
  switch (status) {
    case 'pass': {
      const comment = how.answerType === undefined ? own?.trim() : undefined;
      const correct = words.t('exercise.correct');
      return comment ? { ...base, message: `${correct} ${comment}`, comment } : { ...base, message: correct };
    }
    case 'grader-error':
      return {
        ...base,
        message: words.t('verdict.graderError'),
        ...(how.showBookErrors && own !== undefined ? { bookError: own } : {}),
      };
    case 'error':
      return { ...base, message: own ?? words.t('verdict.codeError') };
    case 'timeout':
      return { ...base, message: own ?? words.t('verdict.codeTimeout') };
    case 'fail': {
      const code = text(verdict.code);
      const message =
        own ??
        words.t(failMessageKey({ answerType: how.answerType, multiple: how.multiple, code, hintCodes: how.hintCodes }));
      const detail = feedbackDetail(how.answerType, verdict as StoredVerdict & { part: string });
      return {
        ...base,
        message,
        ...(code !== undefined ? { code } : {}),
        ...(detail !== undefined ? { detail } : {}),
      };
    }
  }
}
