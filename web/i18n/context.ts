// The words in force for a part of the page: screens provide them, everything
// below reads the nearest.

import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { DEFAULT_WORDS } from './catalogues';
import type { Words } from './words';

/** The context that carries the words in force. */
export const WordsContext = createContext<Words>(DEFAULT_WORDS);

/** The nearest words provided above, or the default English words. */
export function useWords(): Words {
  return useContext(WordsContext);
}
