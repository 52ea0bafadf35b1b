// The button that starts a book's history where the folder is in no repository.
import type { EditorialBackend } from './editorial-backend';
import type { EditorialPartProps } from './part-props';

/** "Start its history": makes the folder a repository and saves a first version when Git knows who you are. */
export function StartHistoryButton({ backend, act }: { backend: EditorialBackend; act: EditorialPartProps['act'] }) {
  if (typeof backend.startHistory !== 'function') return null;
  return (
    <button type="button" class="fenn-ed-primary" onClick={() => void act(() => backend.startHistory())}>
      Start its history
    </button>
  );
}
