// The editorial state shared by the outline and the margin: read once for each state of the
// editor root (a new root state means an act ran or the record changed on disk).
import { useEffect, useState } from 'preact/hooks';
import { failureText } from '../editor/errors';
import type { EditorialBackend, EditorialView } from './editorial-backend';

const READS = new WeakMap<EditorialBackend, { trigger: unknown; read: Promise<EditorialView> }>();

/** Reads the editorial state for a root state, sharing the read with every panel that asks for the same. */
export function readEditorialView(backend: EditorialBackend, trigger: unknown): Promise<EditorialView> {
  const last = READS.get(backend);
  if (last && last.trigger === trigger) return last.read;
  const read = backend.editorialState();
  READS.set(backend, { trigger, read });
  return read;
}

/** The editorial state and why it could not be read; both undefined while it is read the first time. */
export function useEditorialView(
  backend: EditorialBackend,
  trigger: unknown,
): { view: EditorialView | undefined; error: string | undefined } {
  const [got, setGot] = useState<{ view: EditorialView | undefined; error: string | undefined }>({
    view: undefined,
    error: undefined,
  });
  useEffect(() => {
    let live = true;
    readEditorialView(backend, trigger).then(
      (view) => live && setGot({ view, error: undefined }),
      (e) => live && setGot((was) => ({ view: was.view, error: failureText(e) })),
    );
    return () => {
      live = false;
    };
  }, [backend, trigger]);
  return got;
}
