// The note of a locked exercise: which checkpoint opens it and on what, said once per section
// (later exercises of the section behind the same checkpoint point at the one above).
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { gateLocation, gateLocationText, type GateChapter } from '../render/texts';
import type { ExerciseView, SnapshotView } from './session-view';
import { bringIntoView } from '../paging/page-engine';

/** What a lock note needs to know of the book: the section groups and where each checkpoint stands. */
export interface LockPlaces {
  /** Exercise id to the ids of every exercise of its section group, in document order. */
  readonly groups: ReadonlyMap<string, readonly string[]>;
  /** The chapters with their checkpoints, in book order. */
  readonly chapters: readonly GateChapter[];
}

/** The lock places the reading pages provide; empty until a book is open. */
export const LockPlacesContext = createContext<LockPlaces>({ groups: new Map(), chapters: [] });

/** How a lock note reads: the short form, the note of one exercise, or of several. */
export type LockForm = 'bare' | 'see-above' | 'one' | 'many';

/** Which form the lock note of an exercise takes, from its section group and the snapshot. */
export function lockForm(ex: ExerciseView, group: readonly string[], snapshot: SnapshotView): LockForm {
  const gate = ex.lock?.gateId;
  if (!gate) return 'bare';
  const sameGate = group.filter(
    (id) => snapshot.exercises[id]?.locked && snapshot.exercises[id]?.lock?.gateId === gate,
  );
  const place = sameGate.indexOf(ex.id);
  if (place > 0) return 'see-above';
  return sameGate.length > 1 ? 'many' : 'one';
}

/** The lock note drawn at the top of a locked exercise card. */
export function LockNote(props: { ex: ExerciseView; snapshot: SnapshotView }) {
  const words = useWords();
  const places = useContext(LockPlacesContext);
  const { ex, snapshot } = props;
  const form = lockForm(ex, places.groups.get(ex.id) ?? [ex.id], snapshot);
  if (form === 'bare') {
    return (
      <div class="fenn-ex-lock" data-lock="true">
        <span aria-hidden="true">🔒 </span>
        {words.t('exercise.lockedForNow')}
      </div>
    );
  }
  if (form === 'see-above') {
    return (
      <div class="fenn-ex-lock" data-lock="see-above">
        <span aria-hidden="true">🔒 </span>
        {words.t('exercise.lockedLikeAbove')}
      </div>
    );
  }
  const gateId = ex.lock!.gateId;
  const missing = ex.lock!.missing.map((c) => c.title);
  const topics = words.list(missing.length ? missing : (snapshot.gates?.[gateId]?.certifies ?? []).map((c) => c.title));
  const gate = gateLocationText(gateLocation(gateId, places.chapters), words);
  const block = typeof document === 'undefined' ? null : document.getElementById(`gate-${gateId}`);
  const go = () => {
    const target = document.getElementById(`gate-${gateId}`);
    if (!target) return;
    // Paged, the checkpoint's page is shown first; scrolling, it comes to the top.
    bringIntoView(target, 'start');
    target.focus({ preventScroll: true });
  };
  return (
    <div class="fenn-ex-lock" data-lock="note" data-gate={gateId}>
      <span aria-hidden="true">🔒 </span>
      {words.t(form === 'many' ? 'exercise.opensMany' : 'exercise.opensOne', { gate, topics })}
      {block ? (
        <>
          {' '}
          <button type="button" class="fenn-btn fenn-btn--link" onClick={go}>
            {words.t('exercise.goToCheckpoint')}
          </button>
        </>
      ) : null}
    </div>
  );
}
