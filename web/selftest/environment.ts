// Facts about the page a self-test runs in, reported beside its checks.

/** Facts about the page's environment, reported beside the checks. */
export interface EnvironmentFacts {
  url: string;
  userAgent: string;
  crossOriginIsolated: boolean;
  sharedArrayBuffer: boolean;
  secureContext: boolean;
  opfs: boolean;
}

/** Reads the environment facts of a window. */
export function environmentFacts(win: Window): EnvironmentFacts {
  const storage = win.navigator.storage as (StorageManager & { getDirectory?: unknown }) | undefined;
  return {
    url: win.location.href,
    userAgent: win.navigator.userAgent,
    crossOriginIsolated: win.crossOriginIsolated === true,
    sharedArrayBuffer: typeof (win as unknown as { SharedArrayBuffer?: unknown }).SharedArrayBuffer === 'function',
    secureContext: win.isSecureContext === true,
    opfs: typeof storage?.getDirectory === 'function',
  };
}
