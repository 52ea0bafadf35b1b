// A runtime's state, followed while a block shows it.
import { useEffect, useState } from 'preact/hooks';
import type { PageRuntime, PageRuntimeState } from '../../runtime/page-runtime';

const NONE: PageRuntimeState = Object.freeze({ kind: 'idle' });

/** The runtime's current state (idle without a runtime), redrawn on every change. */
export function useRuntimeState(runtime: PageRuntime | undefined): PageRuntimeState {
  const [state, setState] = useState<PageRuntimeState>(() => runtime?.state() ?? NONE);
  useEffect(() => {
    if (!runtime) return;
    setState(runtime.state());
    return runtime.subscribe(setState);
  }, [runtime]);
  return runtime ? state : NONE;
}
