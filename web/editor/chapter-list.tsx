// The editor's plain chapter list: every chapter, the one shown marked, each with Edit text.
import type { RootPartProps } from './root-parts';

/** The list of the book's chapters, for the outline place of the root. */
export function ChapterList({ state, stateError, chapter, editText, routeOf }: RootPartProps) {
  if (stateError !== undefined) return <p role="alert">{stateError}</p>;
  if (!state) return <p>Reading the book…</p>;
  return (
    <ol class="fenn-ed-chapters">
      {state.chapters.map((c) => (
        <li
          key={c.id}
          data-ed-chapter={c.id}
          class={c.id === chapter?.id ? 'fenn-ed-chapter fenn-ed-chapter--current' : 'fenn-ed-chapter'}
        >
          <a href={routeOf(c.id)} aria-current={c.id === chapter?.id ? 'page' : undefined}>
            {c.title}
          </a>
          {c.file && (
            <button
              type="button"
              class="fenn-ed-link"
              aria-label={`Edit text: ${c.title}`}
              onClick={() => editText(c.id)}
            >
              Edit text
            </button>
          )}
        </li>
      ))}
    </ol>
  );
}
