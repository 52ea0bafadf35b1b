// The reader session: one per opened book, over the learner store.
export { bookBlocks, type BookBlocks, type SessionChapter } from './blocks';
export { gateExplanation, type GateContext } from './gate-explanation';
export { learnerVerdict, type VerdictWording } from './learner-verdict';
export { knowledgeOverview, type KnowledgeOverviewData } from './overview';
export { exerciseKind, ReaderSession, type CodeGrader, type OpenArgs, type SessionStore } from './reader-session';
export { SessionError, type SessionErrorCode } from './session-error';
export { CLOCK_AHEAD_WARNING_MS } from './snapshot';
export type * from './types';
