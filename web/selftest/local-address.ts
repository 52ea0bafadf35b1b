// Which addresses a page may reach without touching the network.

/** The origin the program's own pages are served from. */
export const APP_ORIGIN = 'fennwold://localhost';
/** The origin of the command channel. */
export const IPC_ORIGIN = 'fennwold://ipc';

const LOCAL_SCHEMES = ['data:', 'blob:', 'about:'] as const;

// An origin counts only when the address ends there or goes on with a path, query or
// fragment: `fennwold://localhost.x/` is another host.
function startsWithOrigin(address: string, origin: string): boolean {
  if (!address.startsWith(origin)) return false;
  const next = address.charAt(origin.length);
  return next === '' || next === '/' || next === '?' || next === '#';
}

/** True for the program's own pages, its command channel, and data:, blob: and about: addresses. */
export function isLocalAddress(address: string): boolean {
  return (
    startsWithOrigin(address, APP_ORIGIN) ||
    startsWithOrigin(address, IPC_ORIGIN) ||
    LOCAL_SCHEMES.some((scheme) => address.startsWith(scheme))
  );
}
