// The page's end of the command channel inside the program: each command is a POST to the
// program's command origin, and native events arrive as calls of a page function the program
// runs.

import { setHostChannel, type HostChannel, type InvokeOptions, type NativeEvent, type Unlisten } from './host/channel';

/**
 * Where the program answers commands: an origin of its own, which the page's policy lets it
 * connect to and the workers' policy does not.
 */
export const IPC_BASE = 'fennwold://ipc/';
/** The page function the program calls with (event, payload). */
export const EVENT_HOOK = '__fennwoldEvent';
/**
 * The window property through which the program hands this run's command secret to the top
 * frame of its own pages (workers never get it), and the header every command carries it in.
 */
export const SECRET_PROPERTY = '__fennwoldIpcSecret';
/** The request header that carries the command secret. */
export const SECRET_HEADER = 'fenn-secret';
/**
 * The window property through which the program's part in the web process gives the top frame
 * of its own pages the function that takes a file handed over by descriptor (by its one-time
 * token): the web process has read it into an ArrayBuffer of the page.
 */
export const TAKE_FILE_PROPERTY = '__fennwoldTakeFile';
/** The request header by which a page says it can take files handed over by descriptor. */
export const DIRECT_FILE_HEADER = 'fenn-accept';
/** The value of `DIRECT_FILE_HEADER`. */
export const DIRECT_FILE_VALUE = 'file-descriptor';
/** The member of a command's JSON answer that holds a handed-over file's token. */
export const FILE_TOKEN = 'fennwoldFile';

/** Takes a file handed over: its bytes, or null when the token is not (or no longer) there. */
export type TakeFile = (token: string) => ArrayBuffer | null;

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

interface EventTarget {
  [EVENT_HOOK]?: (event: string, payload: unknown) => void;
  [SECRET_PROPERTY]?: string;
  [TAKE_FILE_PROPERTY]?: TakeFile;
}

/** The bytes of a handed-over file's answer (`{fennwoldFile: token, size}`), or the answer as it is. */
function handedFileBytes(answer: unknown, takeFile: TakeFile | undefined): unknown {
  if (!takeFile || answer === null || typeof answer !== 'object') return answer;
  const token = (answer as Record<string, unknown>)[FILE_TOKEN];
  if (typeof token !== 'string') return answer;
  const bytes = takeFile(token);
  if (!(bytes instanceof ArrayBuffer)) throw 'the file handed over could not be taken';
  return bytes;
}

/**
 * A channel over fetch. A byte array is sent as the raw body (octet-stream); anything else as
 * one JSON object; every command carries `secret` (when there is one). A JSON answer resolves
 * parsed, any other answer as an ArrayBuffer; a refused call rejects with the native error
 * sentence as a plain string. With `takeFile`, commands say that files may come by descriptor,
 * and such an answer resolves as the ArrayBuffer taken by its token.
 */
export function fetchChannel(fetchFn: Fetch, target: EventTarget, secret?: string, takeFile?: TakeFile): HostChannel {
  const listeners = new Map<string, Set<(e: NativeEvent) => void>>();

  const invoke: HostChannel['invoke'] = async (command, args, options?: InvokeOptions) => {
    const raw = args instanceof Uint8Array;
    const headers: Record<string, string> = {
      ...(options?.headers ?? {}),
      'content-type': raw ? 'application/octet-stream' : 'application/json',
      ...(secret === undefined ? {} : { [SECRET_HEADER]: secret }),
      ...(takeFile === undefined ? {} : { [DIRECT_FILE_HEADER]: DIRECT_FILE_VALUE }),
    };
    const body: BodyInit = raw ? (args as Uint8Array<ArrayBuffer>) : JSON.stringify(args ?? {});
    const response = await fetchFn(IPC_BASE + encodeURIComponent(command), { method: 'POST', headers, body });
    if (!response.ok) throw await response.text();
    const type = response.headers.get('content-type') ?? '';
    if (type.startsWith('application/json')) return handedFileBytes(await response.json(), takeFile);
    return response.arrayBuffer();
  };

  target[EVENT_HOOK] = (event, payload) => {
    for (const handler of [...(listeners.get(event) ?? [])]) {
      try {
        handler({ event, payload });
      } catch (e) {
        console.error('Fennwold: a handler of ' + event + ' failed', e);
      }
    }
  };

  const listen: HostChannel['listen'] = async <T>(event: string, handler: (e: NativeEvent<T>) => void) => {
    let set = listeners.get(event);
    const first = !set;
    if (!set) listeners.set(event, (set = new Set()));
    const h = handler as (e: NativeEvent) => void;
    set.add(h);
    if (first) {
      try {
        await invoke('plugin:event|listen', { event });
      } catch (e) {
        set.delete(h);
        if (set.size === 0) listeners.delete(event);
        throw e;
      }
    }
    const unlisten: Unlisten = () => {
      const current = listeners.get(event);
      if (!current || !current.delete(h) || current.size > 0) return;
      listeners.delete(event);
      invoke('plugin:event|unlisten', { event }).catch(() => undefined);
    };
    return unlisten;
  };

  return { invoke, listen };
}

/**
 * Takes the command secret off the window, so that nothing the page starts later finds it
 * there; the bridge keeps it.
 */
export function takeSecret(win: EventTarget): string | undefined {
  const secret = win[SECRET_PROPERTY];
  delete win[SECRET_PROPERTY];
  return typeof secret === 'string' ? secret : undefined;
}

/**
 * Takes the function that hands over files off the window (the bridge keeps it); nothing
 * when the program's web process part is not there, and files then come as answers' bodies.
 */
export function takeFileFunction(win: EventTarget): TakeFile | undefined {
  const take = win[TAKE_FILE_PROPERTY];
  delete win[TAKE_FILE_PROPERTY];
  return typeof take === 'function' ? take : undefined;
}

/** Installs the fetch channel as the page's channel when the page runs inside the program. */
export function installBridge(win: Window & EventTarget = window as Window & EventTarget): HostChannel {
  const channel = fetchChannel((input, init) => win.fetch(input, init), win, takeSecret(win), takeFileFunction(win));
  setHostChannel(channel);
  return channel;
}
