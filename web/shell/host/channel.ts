// The two calls of the native page interface that everything on the web side
// uses to reach the program: invoke a named command, listen to a native event.
// The concrete transport (fetch POSTs to the program's own scheme) lives with
// the page bridge; this module only names the shape and holds the page's one
// channel so that tests can put a recording one in its place.

/** Request headers sent with a command (lower-case names). */
export type CommandHeaders = Record<string, string>;

/** Extra request headers of one command. */
export interface InvokeOptions {
  headers?: CommandHeaders;
}

/** A native event as a page handler receives it. */
export interface NativeEvent<T = unknown> {
  event: string;
  payload: T;
}

/** Stops listening to an event. */
export type Unlisten = () => void;

/** The two calls through which the web side reaches the program. */
export interface HostChannel {
  /**
   * Sends one command. A plain object is sent as a JSON body, a byte array as
   * the raw body. Resolves with the JSON answer (or an ArrayBuffer for a raw
   * answer); rejects with the native error string.
   */
  invoke(command: string, args?: Record<string, unknown> | Uint8Array, options?: InvokeOptions): Promise<unknown>;
  /** Subscribes to a native event; resolves to the function that stops it. */
  listen<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): Promise<Unlisten>;
}

let current: HostChannel | undefined;

/** Installs the page's channel (the page bridge does this when it loads). */
export function setHostChannel(channel: HostChannel | undefined): void {
  current = channel;
}

/**
 * The page's channel. Without an installed one every call fails the way a page
 * outside the program fails: there is no native side to answer.
 */
export function hostChannel(): HostChannel {
  return current ?? missingChannel;
}

const NO_NATIVE = 'this page runs outside the Fennwold program';

const missingChannel: HostChannel = {
  invoke: () => Promise.reject(NO_NATIVE),
  listen: () => Promise.reject(NO_NATIVE),
};
