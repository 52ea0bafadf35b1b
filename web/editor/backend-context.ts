// How the editor's components reach the window's backend, and whether a backend request runs.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { EditorBackend } from './backend';

/** The window's backend; none outside the editor root. */
export const EditorBackendContext = createContext<EditorBackend | null>(null);

/** True while a backend request of the editor root runs. */
export const EditorBusyContext = createContext<boolean>(false);

/** The backend of the editor root around the caller; throws outside one. */
export function useEditorBackend(): EditorBackend {
  const backend = useContext(EditorBackendContext);
  if (!backend) throw new Error('the editor has no backend');
  return backend;
}
