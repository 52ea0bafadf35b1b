// The stack of words in force on the page: the last one pushed sets the root
// element's language, level, type scale and target size.
import type { Words } from '../i18n/words';

interface Entry {
  words: Words;
  tag: string;
}

const stack: Entry[] = [];
let langBefore: string | null = null;

function apply(root: HTMLElement): void {
  const top = stack.at(-1);
  if (top) {
    root.setAttribute('lang', top.tag);
    root.setAttribute('data-level', top.words.level);
    root.style.setProperty('--fenn-type-scale', String(top.words.presentation.typeScale));
    root.style.setProperty('--fenn-target', `${top.words.presentation.targetSize}px`);
    return;
  }
  if (langBefore === null) root.removeAttribute('lang');
  else root.setAttribute('lang', langBefore);
  root.removeAttribute('data-level');
  root.style.removeProperty('--fenn-type-scale');
  root.style.removeProperty('--fenn-target');
}

/** Puts words in force on the page with their language tag; the answer takes exactly that entry out again. */
export function pushPresentation(words: Words, tag: string, root: HTMLElement = document.documentElement): () => void {
  if (stack.length === 0) langBefore = root.getAttribute('lang');
  const entry: Entry = { words, tag };
  stack.push(entry);
  apply(root);
  let removed = false;
  return () => {
    if (removed) return;
    removed = true;
    const at = stack.lastIndexOf(entry);
    if (at >= 0) stack.splice(at, 1);
    apply(root);
  };
}
