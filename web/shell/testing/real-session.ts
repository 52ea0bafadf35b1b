// The real reader session for the reader screen's tests, opened the way the page opens it.
import { ReaderSession } from '../../reader/session';
import type { OpenSession } from '../session-status';

/** Opens a real reader session on the store the screen gives, with the graders and words it is handed. */
export const openRealSession: OpenSession = ({ words, codeGraders, ...options }) =>
  ReaderSession.open({
    ...options,
    ...(codeGraders !== undefined ? { codeGraders: codeGraders as never } : {}),
    ...(words ? { words: words() } : {}),
  });
