// Takes from a worker's global scope everything that reaches the network, starts other workers
// or turns text into code. Run after the Python runtime has loaded, which needs some of it.

/** The globals a locked worker no longer has. */
export const REMOVED_GLOBALS = Object.freeze([
  'fetch',
  'XMLHttpRequest',
  'WebSocket',
  'WebTransport',
  'EventSource',
  'importScripts',
  'indexedDB',
  'caches',
  'BroadcastChannel',
  'Worker',
  'SharedWorker',
]);

/** The message every refused code generation throws. */
export const CODE_GENERATION_OFF = 'code generation is disabled in this worker';

/** Removes the network and worker globals from `scope` and turns code generation off. */
export function lockDown(scope: typeof globalThis): void {
  const target = scope as unknown as Record<string, unknown>;
  for (const name of REMOVED_GLOBALS) {
    try {
      delete target[name];
    } catch {
      // A global that cannot be deleted is pinned to undefined below.
    }
    try {
      if (name in target)
        Object.defineProperty(target, name, { value: undefined, writable: false, configurable: false });
    } catch {
      // Nothing more can be done for it.
    }
  }
  const refuse = function refuse(): never {
    throw new EvalError(CODE_GENERATION_OFF);
  };
  const prototypes = [
    Function.prototype,
    Object.getPrototypeOf(async function () {}),
    Object.getPrototypeOf(function* () {}),
    Object.getPrototypeOf(async function* () {}),
  ];
  for (const proto of prototypes)
    Object.defineProperty(proto, 'constructor', { value: refuse, writable: false, configurable: false });
  Object.defineProperty(target, 'eval', { value: refuse, writable: false, configurable: false });
}
