// Keeps a page reload from throwing away what the author is typing in one of the editor's own
// fields (a comment, a reply): while such a field holds text, a reload waits until it is sent or
// cleared.

/** The guard's answer. */
export interface WritingGuard {
  writing(): boolean;
  /** Runs the action now, or (only the last one) once writing ends. */
  afterWriting(action: () => void): void;
  stop(): void;
}

const TEXT_TYPES = new Set(['text', 'search', 'email', 'url', '']);

function isTextField(el: Element): el is HTMLInputElement | HTMLTextAreaElement {
  if (el instanceof HTMLTextAreaElement) return true;
  return el instanceof HTMLInputElement && TEXT_TYPES.has((el.getAttribute('type') ?? '').toLowerCase());
}

/** Watches text fields inside `root`, but not inside the edit layer. */
export function writingGuard(
  doc: Document,
  root: Element,
  backend: { editing?(active: boolean, what?: string): void },
): WritingGuard {
  let kept: (() => void) | undefined;
  let poll: ReturnType<typeof setInterval> | undefined;
  let beat: ReturnType<typeof setInterval> | undefined;
  const writing = () =>
    [...root.querySelectorAll('textarea, input')].some(
      (el) => isTextField(el) && !el.closest('.fenn-ed-edit') && el.value.trim() !== '',
    );
  const end = () => {
    clearInterval(poll);
    clearInterval(beat);
    poll = beat = undefined;
    backend.editing?.(false, 'draft');
    const action = kept;
    kept = undefined;
    action?.();
  };
  const onInput = () => {
    if (poll !== undefined || !writing()) return;
    backend.editing?.(true, 'draft');
    if (backend.editing) beat = setInterval(() => backend.editing?.(true, 'draft'), 5000);
    poll = setInterval(() => {
      if (!writing()) end();
    }, 500);
  };
  doc.addEventListener('input', onInput, true);
  return {
    writing,
    afterWriting(action) {
      if (!writing()) return action();
      kept = action;
      onInput();
    },
    stop() {
      doc.removeEventListener('input', onInput, true);
      clearInterval(poll);
      clearInterval(beat);
    },
  };
}
