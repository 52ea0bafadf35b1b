// Test support: what a grammar gives, with an option error turned into a comparable value.
import { OptionError } from './split';

/** The value `read` gives, or its option error as [message, fix]; any other error is rethrown. */
export function optionResult<T>(read: () => T): T | [string, string | undefined] {
  try {
    return read();
  } catch (error) {
    if (error instanceof OptionError) return [error.message, error.fix];
    throw error;
  }
}
