// How a list of findings is summed up in a sentence: "nothing to fix", or "1 error and 2 notes".
import type { Diagnostic } from '../history/diagnostic';

/** The counts of errors, warnings and the rest (as notes), joined with commas and a final "and". */
export function checksSummary(diagnostics: readonly Pick<Diagnostic, 'severity'>[]): string {
  const errors = diagnostics.filter((d) => d.severity === 'error').length;
  const warnings = diagnostics.filter((d) => d.severity === 'warning').length;
  const notes = diagnostics.length - errors - warnings;
  const parts = (
    [
      [errors, 'error'],
      [warnings, 'warning'],
      [notes, 'note'],
    ] as const
  )
    .filter(([n]) => n > 0)
    .map(([n, word]) => `${n} ${word}${n === 1 ? '' : 's'}`);
  if (parts.length === 0) return 'nothing to fix';
  if (parts.length === 1) return parts[0];
  return `${parts.slice(0, -1).join(', ')} and ${parts[parts.length - 1]}`;
}
