// A chapter's source changes between two versions, one patch line a row, added and removed
// lines marked and said to screen readers.
import type { CompareResult } from '../history/history-ops';

/** The file's headers of a patch, which the view leaves out. */
const HEADER = /^(diff --git|index |--- |\+\+\+ )/;

/** How a version is named in the view: "now" is the file as it is. */
export const versionWords = (version: string): string => (version === 'now' ? 'the file as it is now' : version);

/** The patch of a chapter between two versions. */
export function SourceDiffView({ diff, file, from, to }: Pick<CompareResult, 'diff' | 'file' | 'from' | 'to'>) {
  const lines = diff.split('\n').filter((line, i, all) => !HEADER.test(line) && !(i === all.length - 1 && line === ''));
  if (lines.length === 0)
    return (
      <p class="fenn-ed-diff-same" role="status">
        The chapter is the same in {versionWords(from)} and {versionWords(to)}.
      </p>
    );
  return (
    <div
      class="fenn-ed-diff"
      role="region"
      aria-label={`What changed in ${file} from ${versionWords(from)} to ${versionWords(to)}`}
      tabIndex={0}
    >
      {lines.map((line, i) => {
        const kind = line.startsWith('@@')
          ? 'hunk'
          : line.startsWith('+')
            ? 'added'
            : line.startsWith('-')
              ? 'removed'
              : 'same';
        return (
          <div key={i} class={`fenn-ed-diff-line fenn-ed-diff-line--${kind}`}>
            {kind === 'added' && <span class="fenn-ed-visually-hidden">added: </span>}
            {kind === 'removed' && <span class="fenn-ed-visually-hidden">removed: </span>}
            {line === '' ? '\u00a0' : line}
          </div>
        );
      })}
    </div>
  );
}
