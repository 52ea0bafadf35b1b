// The page-wide way a code block finds its runtime: the open book's runtimes by language, and the
// scratch runtime that copies of a grader share, held while one is shown.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { PageRuntime } from '../../runtime/page-runtime';

/** The runtimes the application hands the pages. */
export interface RuntimesValue {
  /** Language → runtime ("python" for Python). */
  readonly runtimes: Readonly<Record<string, PageRuntime | undefined>>;
  /** A separate runtime for scratch copies of graders, so they never share the cells' worker. */
  scratch?(language: string): PageRuntime | undefined;
  /** Marks the scratch runtime in use; the function given back releases it. */
  holdScratch?(language: string): () => void;
}

/** No runtimes: every code block says it cannot run. */
export const NO_RUNTIMES: RuntimesValue = Object.freeze({ runtimes: Object.freeze({}) });

/** The runtimes in force for the blocks below. */
export const RuntimesContext = createContext<RuntimesValue>(NO_RUNTIMES);

/** The runtime of a language, or undefined when the page has none. */
export function runtimeFor(value: RuntimesValue, language: string): PageRuntime | undefined {
  return Object.hasOwn(value.runtimes, language) ? value.runtimes[language] : undefined;
}

/** The runtime of a language from the nearest provider. */
export function useRuntime(language: string): PageRuntime | undefined {
  return runtimeFor(useContext(RuntimesContext), language);
}
