// Parts the exercise card and the code exercise card share: the card's label, the variant
// recorded as shown once the card is seen, one operation at a time with its error, the reveal
// question's opening and closing, the state notes, the sentence of checkpoints passed, the fresh
// version offer, the worked solution's place by state, and the box after a reveal.
import type { ComponentChildren, RefObject } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Words } from '../../i18n/words';
import type { ContentNode } from '../package/content';
import { blockName } from '../render/figure-caption';
import { SolutionBlock } from '../render/hints';
import type { ValueResolver } from '../render/resolvers';
import { exerciseErrorText } from '../render/texts';
import { offerText, type CardState } from './card-state';
import type { AnsweringSession, ExerciseView, RevealFacts, SnapshotView } from './session-view';

/** Runs after the current task, when the redraw it caused is on screen. */
export const later = (run: () => void) => setTimeout(run, 0);

/** A card's frame label ("Exercise 3", or the bare word) and, for an unnumbered one, its name. */
export function cardLabel(
  node: ContentNode,
  resolver: ValueResolver | undefined,
  words: Words,
): { readonly label: string; readonly name: string | undefined } {
  const numbered = node.enumerator !== undefined && node.enumerator !== null && node.enumerator !== '';
  return {
    label: numbered ? words.t('exercise.label', { number: String(node.enumerator) }) : words.t('exercise.labelBare'),
    name: node.enumerator ? undefined : blockName(node, resolver) || undefined,
  };
}

/** The reveal question: its facts while open, opened on "Show solution" and closed back to it, focus following. */
export function useRevealQuestion(
  root: RefObject<HTMLElement>,
  session: AnsweringSession | null,
  ex: ExerciseView | undefined,
  id: string,
) {
  const [facts, setFacts] = useState<RevealFacts | undefined>(undefined);
  const open = () => {
    if (!session || !ex) return;
    let got: RevealFacts | undefined;
    try {
      got = session.revealPreview(id);
    } catch {
      got = undefined;
    }
    setFacts(
      got ?? { variantChanges: false, nextCounts: false, needsConfirm: true, passedForGate: !!ex.passedForGate },
    );
    later(() => root.current?.querySelector<HTMLElement>('[data-action="keep-trying"]')?.focus());
  };
  const close = () => {
    setFacts(undefined);
    later(() => root.current?.querySelector<HTMLElement>('[data-action="show-solution"]')?.focus());
  };
  return { facts, setFacts, open, close };
}

/** The sentence said on a pass that passed checkpoints (their explanations' first sentences), if any. */
export function checkpointText(
  gatesPassed: readonly string[] | undefined,
  snapshot: SnapshotView,
  words: Words,
): string | undefined {
  const sentences = (gatesPassed ?? [])
    .map((g) => snapshot.gates?.[g]?.explanation?.[0])
    .filter((s): s is string => !!s);
  return sentences.length ? words.t('exercise.checkpointPassed', { text: sentences.join(' ') }) : undefined;
}

/** Records the current variant as shown once the card has been on screen. */
export function usePresentWhenSeen(
  root: RefObject<HTMLElement>,
  session: AnsweringSession | null,
  ex: ExerciseView | undefined,
  id: string,
): void {
  const seen = useRef(false);
  const asked = useRef<number | undefined>(undefined);
  const presentIfDue = () => {
    if (!seen.current || !session || !ex || ex.presented || ex.locked || ex.revealed) return;
    if (asked.current === ex.variant) return;
    asked.current = ex.variant;
    session.present(id).catch((e) => console.warn(`Fennwold: exercise "${id}" could not be recorded as shown`, e));
  };
  useEffect(() => {
    const el = root.current;
    if (!el || seen.current) return;
    if (typeof IntersectionObserver === 'undefined') {
      seen.current = true;
      presentIfDue();
      return;
    }
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) {
        seen.current = true;
        observer.disconnect();
        presentIfDue();
      }
    });
    observer.observe(el);
    return () => observer.disconnect();
  }, []);
  useEffect(presentIfDue, [ex?.variant, ex?.presented, !!session]);
}

/** One card operation at a time: `run` refuses a second, shows a failure as the card's error and says it. */
export function useCardOperation(say: (text: string) => void, inApp: boolean, onError?: () => void) {
  const words = useWords();
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [error, setError] = useState<string | undefined>(undefined);
  const run = async <T,>(operation: () => Promise<T>): Promise<T | undefined> => {
    if (busyRef.current) return undefined;
    busyRef.current = true;
    setBusy(true);
    setError(undefined);
    try {
      return await operation();
    } catch (e) {
      onError?.();
      const message = exerciseErrorText(e as { code?: unknown }, words, inApp);
      setError(message);
      say(message);
      return undefined;
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };
  return { busy, busyRef, error, setError, run };
}

/** The notes of a card that cannot be answered yet: loading, elsewhere or unavailable. */
export function StateNotes({ state, backend, inApp }: { state: CardState; backend: string; inApp: boolean }) {
  const words = useWords();
  if (state === 'pending')
    return <p class="fenn-ex-note">{words.t(backend === 'pending' ? 'exercise.loading' : 'exercise.gettingReady')}</p>;
  if (state === 'elsewhere')
    return (
      <p class="fenn-ex-note" data-elsewhere="true">
        {words.t(inApp ? 'exercise.elsewhereApp' : 'exercise.elsewhere')}
      </p>
    );
  if (state === 'unavailable') return <p class="fenn-ex-note fenn-ex-note--error">{words.t('exercise.unavailable')}</p>;
  return null;
}

/** The worked solution where the state shows it: open after a pass, folded while open and visible, open when revealed. */
export function ShownSolution(props: {
  domId: string;
  state: CardState;
  ex: ExerciseView;
  review: boolean;
  success: boolean;
  children: ComponentChildren;
}) {
  const words = useWords();
  const { domId, state, ex } = props;
  if (state === 'passed')
    return (
      <SolutionBlock domId={domId} open={props.success}>
        {props.children}
      </SolutionBlock>
    );
  if (state === 'open' && ex.solutionVisible && !props.review)
    return <SolutionBlock domId={domId}>{props.children}</SolutionBlock>;
  if (state === 'revealed')
    return (
      <SolutionBlock domId={domId} open label={words.t('exercise.workedOnRequest')}>
        {props.children}
      </SolutionBlock>
    );
  return null;
}

/** After a reveal: read the solution, then try a new version or the same one on your own. */
export function RevealedOffer(props: {
  domId: string;
  ex: ExerciseView & { revealed: NonNullable<ExerciseView['revealed']> };
  toward: string;
  busy: boolean;
  onContinue: () => void;
}) {
  const words = useWords();
  const { ex } = props;
  const fresh = ex.revealed.variant !== ex.variant;
  return (
    <div class="fenn-ex-offer">
      <p>{fresh ? words.t('exercise.readThenNew', { toward: props.toward }) : words.t('exercise.readThenAgain')}</p>
      <button
        type="button"
        id={`${props.domId}-continue`}
        class="fenn-btn fenn-btn--primary"
        aria-disabled={props.busy ? 'true' : undefined}
        onClick={props.onContinue}
      >
        {words.t(fresh ? 'exercise.tryNewVersion' : 'exercise.tryOnOwn')}
      </button>
    </div>
  );
}

/** The offer of a fresh version (stuck, or a pass that counts again later), while the card is open or may be retried. */
export function FreshOffer(props: {
  ex: ExerciseView;
  state: CardState;
  now: number;
  busy: boolean;
  onAccept: () => void;
}) {
  const words = useWords();
  const { ex, state } = props;
  if (!ex.offer || !(state === 'open' || (state === 'passed' && ex.canRetry))) return null;
  return (
    <div class="fenn-ex-offer" data-offer={ex.offer.reason}>
      <p>{offerText(ex.offer, ex, props.now, words)}</p>
      <button type="button" class="fenn-btn" aria-disabled={props.busy ? 'true' : undefined} onClick={props.onAccept}>
        {words.t('exercise.tryNewVersion')}
      </button>
    </div>
  );
}
