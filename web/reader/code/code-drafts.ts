// The learner's code not yet checked, kept apart from the card that shows it. A card is drawn
// afresh whenever something above it mounts again; its editor then starts from this draft, not
// from the code last checked, so what the learner typed is never swapped for older code.
import { createContext } from 'preact';

/** Code typed into an exercise's editor for one variant and not checked since. */
export interface CodeDraft {
  readonly variant: number;
  readonly text: string;
}

/** The drafts of one page, by book and exercise. */
export interface CodeDrafts {
  /** The exercise's draft for `variant`, if there is one. */
  get(book: string, exercise: string, variant: number): string | undefined;
  /** Keeps `text` as the exercise's draft for `variant`, replacing any other. */
  put(book: string, exercise: string, draft: CodeDraft): void;
  /** Forgets the exercise's draft when it still reads `text` (the code just checked); all of it without `text`. */
  drop(book: string, exercise: string, text?: string): void;
}

/** Drafts held in memory for as long as the page lives. */
export function memoryCodeDrafts(): CodeDrafts {
  const drafts = new Map<string, CodeDraft>();
  const key = (book: string, exercise: string) => JSON.stringify([book, exercise]);
  return {
    get(book, exercise, variant) {
      const draft = drafts.get(key(book, exercise));
      return draft?.variant === variant ? draft.text : undefined;
    },
    put(book, exercise, draft) {
      drafts.set(key(book, exercise), draft);
    },
    drop(book, exercise, text) {
      const k = key(book, exercise);
      if (text === undefined || drafts.get(k)?.text === text) drafts.delete(k);
    },
  };
}

/** The page's code drafts: one store for the page by default, so a screen mounted again finds them. */
export const CodeDraftsContext = createContext<CodeDrafts>(memoryCodeDrafts());
