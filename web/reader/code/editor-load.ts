// The code editor module, loaded once per page on first need: the editor library is large and
// most chapters show no code, so nothing of it is fetched at start-up.
import type { CodeEditorModule } from './editor-types';

let loaded: CodeEditorModule | undefined;
let pending: Promise<CodeEditorModule> | undefined;

/** The editor module once it has loaded, else undefined. */
export function loadedCodeEditor(): CodeEditorModule | undefined {
  return loaded;
}

/**
 * Loads the editor module, or joins the load under way; a failed load is forgotten so that the
 * next field tries again. `load` is the dynamic import (replaced in tests).
 */
export function loadCodeEditor(
  load: () => Promise<CodeEditorModule> = () => import('./editor'),
): Promise<CodeEditorModule> {
  if (loaded) return Promise.resolve(loaded);
  pending ??= load().then(
    (module) => {
      loaded = module;
      pending = undefined;
      return module;
    },
    (error: unknown) => {
      pending = undefined;
      throw error;
    },
  );
  return pending;
}

/** Forgets the loaded module (tests). */
export function forgetCodeEditor(): void {
  loaded = undefined;
  pending = undefined;
}
