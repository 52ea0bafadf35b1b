// Where a chapter's image lives in the package, and which addresses leave the book.

/** An address with a scheme ("https:", "mailto:") or a protocol-relative one ("//host"). */
export function isExternalAddress(address: string): boolean {
  return /^[A-Za-z][A-Za-z0-9+.-]*:/.test(address) || address.startsWith('//');
}

function decodeSegment(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** A relative path resolved against a folder; undefined when ".." climbs out of the package. */
function resolvePath(path: string): string | undefined {
  const out: string[] = [];
  for (const segment of path.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') {
      if (out.length === 0) return undefined;
      out.pop();
      continue;
    }
    out.push(decodeSegment(segment));
  }
  return out.length > 0 ? out.join('/') : undefined;
}

/**
 * The package paths an image address may mean, in the order to try: resolved from the
 * chapters' folder, then from the package root. External addresses give none.
 */
export function imageCandidates(address: string): string[] {
  if (isExternalAddress(address)) return [];
  const bare = address.replace(/[?#].*$/s, '');
  const fromChapters = resolvePath(bare.startsWith('/') ? bare : `chapters/${bare}`);
  const fromRoot = resolvePath(bare);
  const out: string[] = [];
  for (const path of [fromChapters, fromRoot]) if (path !== undefined && !out.includes(path)) out.push(path);
  return out;
}
