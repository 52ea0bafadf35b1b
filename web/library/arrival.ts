// The decision on a book that arrives against the shelf's copy of it.
import { compareVersions } from './version';

/** What placing decides about an arriving book. */
export type ArrivalKind =
  | { kind: 'new' }
  | { kind: 'same' }
  | { kind: 'newer' | 'older' | 'differs' | 'unordered'; shelfVersion: string }
  | { kind: 'refuse'; reason: 'not-signed' | 'other-key'; rememberedKey: string };

/** The decision with the signing key to remember, when there is one to remember. */
export interface Arrival {
  arrival: ArrivalKind;
  remember?: string;
}

/** What the arrival decision weighs: the incoming book's version and signer, the shelf's copy and the key remembered for the book. */
export interface ArrivalInput {
  incoming: { version: string; signer: string | null };
  shelf?: { version: string; sameBytes: boolean };
  rememberedKey?: string;
}

/**
 * Decides an arrival. The signing check comes first: a book signed before
 * is refused unsigned or signed by another key, even with the shelf's bytes.
 */
export function decideArrival({ incoming, shelf, rememberedKey }: ArrivalInput): Arrival {
  if (rememberedKey !== undefined) {
    if (incoming.signer === null) return { arrival: { kind: 'refuse', reason: 'not-signed', rememberedKey } };
    if (incoming.signer !== rememberedKey) return { arrival: { kind: 'refuse', reason: 'other-key', rememberedKey } };
  }
  const remember = rememberedKey === undefined && incoming.signer !== null ? incoming.signer : undefined;
  const decided = (arrival: ArrivalKind): Arrival => (remember === undefined ? { arrival } : { arrival, remember });
  if (!shelf) return decided({ kind: 'new' });
  if (shelf.sameBytes) return decided({ kind: 'same' });
  const order = compareVersions(incoming.version, shelf.version);
  const shelfVersion = shelf.version;
  if (order === 1) return decided({ kind: 'newer', shelfVersion });
  if (order === -1) return decided({ kind: 'older', shelfVersion });
  if (order === 0 || incoming.version === shelf.version) return decided({ kind: 'differs', shelfVersion });
  return decided({ kind: 'unordered', shelfVersion });
}
