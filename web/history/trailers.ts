// Commit trailers: the "Key: value" lines of a message's last paragraph.

import type { Trailers } from './git-ops';

const TRAILER = /^([A-Za-z][A-Za-z0-9-]*):\s+(.+)$/;

/** The trailers of a commit body: each key as written, with its values in order. */
export function parseTrailers(body: string): Trailers {
  const paragraphs = body.trim().split(/\n\s*\n/);
  const last = paragraphs[paragraphs.length - 1] ?? '';
  // A Map first: a key such as "constructor" must not meet the object's own members.
  const found = new Map<string, string[]>();
  for (const raw of last.split('\n')) {
    const match = TRAILER.exec(raw.trim());
    if (!match) continue;
    const values = found.get(match[1]) ?? [];
    values.push(match[2].trim());
    found.set(match[1], values);
  }
  return Object.fromEntries(found);
}
