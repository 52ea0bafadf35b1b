// What the library says about an arriving book: the question when it would
// replace the library's copy, the refusal when its signature may not, and the
// note when the shelf cannot be listed.
import type { Words } from '../i18n/words';
import type { OpenedBook, Refusal } from '../reader/package/open';
import type { ArrivalKind } from './arrival';
import type { Placement } from './place';
import type { ShelfBackend } from './shelf';
import { errorReason } from '../records/errors';

/** Whether an arrival asks the learner which copy to keep. */
export function asksLearner(arrival: ArrivalKind): arrival is Extract<ArrivalKind, { shelfVersion: string }> {
  return arrival.kind === 'older' || arrival.kind === 'unordered' || arrival.kind === 'differs';
}

/** The texts of the question an arrival asks. */
export interface UpdateQuestion {
  kind: string;
  heading: string;
  text: string;
  keep: string;
  take: string;
}

const QUESTION_KEYS = {
  older: {
    heading: 'update.olderHeading',
    open: 'update.olderOpen',
    add: 'update.olderAdd',
    keep: 'update.keepVersion',
    openTake: 'update.openVersion',
    addTake: 'update.addVersion',
  },
  unordered: {
    heading: 'update.unorderedHeading',
    open: 'update.unorderedOpen',
    add: 'update.unorderedAdd',
    keep: 'update.keepVersion',
    openTake: 'update.openVersion',
    addTake: 'update.addVersion',
  },
  differs: {
    heading: 'update.differsHeading',
    open: 'update.differsOpen',
    add: 'update.differsAdd',
    keep: 'update.keepCopy',
    openTake: 'update.openFile',
    addTake: 'update.addFile',
  },
} as const;

/** The heading, text and two answers of an arrival's question, for opening or adding. */
export function updateQuestion(
  arrival: Extract<ArrivalKind, { shelfVersion: string }>,
  title: string,
  name: string,
  version: string,
  mode: 'open' | 'add',
  words: Words,
): UpdateQuestion {
  const keys = QUESTION_KEYS[arrival.kind as keyof typeof QUESTION_KEYS];
  const shelf = arrival.shelfVersion;
  return {
    kind: arrival.kind,
    heading: words.t(keys.heading, { title }),
    text: words.t(mode === 'open' ? keys.open : keys.add, {
      shelf,
      title,
      name,
      version,
      stays: words.t('update.stays'),
    }),
    keep: words.t(keys.keep, { version: shelf }),
    take: words.t(mode === 'open' ? keys.openTake : keys.addTake, { version }),
  };
}

const WHAT = { modified: 'refusal.whatChanged', 'bad-signature': 'refusal.whatBadSignature' } as Record<string, string>;

/** The refusal of an arrival whose signature does not match the book's remembered key. */
export function arrivalRefusal(
  name: string,
  opened: OpenedBook,
  placement: Pick<Placement, 'decision' | 'copy' | 'keyId'>,
  words: Words,
): Refusal {
  const decision = placement.decision;
  if (decision.kind !== 'refuse') throw new Error('arrivalRefusal: the arrival was not refused');
  const m = opened.book.manifest;
  const kept = placement.copy ? words.t('refusal.kept') : '';
  const verification = opened.origin.kind === 'package' ? opened.origin.verification : undefined;
  const arrivingKey = verification?.publicKey ? placement.keyId(verification.publicKey) : undefined;
  let detail = `${m.id} was first signed with key ${placement.keyId(decision.rememberedKey)}`;
  if (decision.reason === 'other-key') {
    detail += `; this file is signed with key ${arrivingKey ?? 'unknown'}.`;
    return { name, code: 'other-key', say: { key: 'refusal.otherKey', params: { title: m.title, kept } }, detail };
  }
  const status = verification?.status;
  detail += `; this file is ${status ?? 'unsigned'}${arrivingKey ? ` (key ${arrivingKey})` : ''}.`;
  const what = words.t(WHAT[status ?? ''] ?? 'refusal.whatUnsigned');
  return {
    name,
    code: 'not-signed',
    say: { key: 'refusal.notSignedNow', params: { title: m.title, what, kept } },
    detail,
  };
}

/** A note: a catalogue key and its parameters. */
export interface Note {
  key: string;
  params?: Record<string, string | number>;
}

/** The note shown when the shelf cannot be listed. */
export function unreadNote(
  backend: Pick<ShelfBackend, 'id'>,
  error: unknown,
  place: string,
  restart: string,
  words: Words,
): Note {
  if (backend.id === 'browser') return { key: 'library.unreadBrowser' };
  const reason = errorReason(error);
  if (reason === '') return { key: 'library.unread', params: { place, restart } };
  const then = words.language === 'en' ? restart.charAt(0).toLowerCase() + restart.slice(1) : restart;
  return { key: 'library.unreadReason', params: { place, reason, then } };
}
