// The benchmark's anchor: a module worker that only loads Pyodide from the folder it is given.
/// <reference lib="webworker" />
const scope = self as unknown as DedicatedWorkerGlobalScope;
scope.addEventListener('message', async (event) => {
  const started = performance.now();
  const { indexURL } = event.data as { indexURL: string };
  const loader = await import(/* @vite-ignore */ new URL('pyodide.mjs', indexURL).href);
  await loader.loadPyodide({ indexURL, packages: [] });
  scope.postMessage({ ms: performance.now() - started });
});
