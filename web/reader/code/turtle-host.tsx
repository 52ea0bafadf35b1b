// The turtle player under a run's output: made once, handed each new trace, destroyed with the
// view; the speed the learner chooses is kept for every cell of every book.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import { createTurtlePlayer, SPEEDS, type Speed, type TurtlePlayer } from '../turtle/player';

/** The local-storage key of the chosen turtle speed. */
export const TURTLE_SPEED_KEY = 'fennwold:turtle-speed';

/** The kept speed, when storage holds one of the player's speeds. */
export function keptSpeed(storage: Storage | undefined): Speed | undefined {
  try {
    const s = storage?.getItem(TURTLE_SPEED_KEY);
    return (SPEEDS as readonly string[]).includes(s ?? '') ? (s as Speed) : undefined;
  } catch {
    return undefined;
  }
}

/** Keeps the chosen speed; a refusing storage is ignored. */
export function keepSpeed(storage: Storage | undefined, speed: Speed): void {
  try {
    storage?.setItem(TURTLE_SPEED_KEY, speed);
  } catch {
    // The speed is only a preference.
  }
}

const storage = (): Storage | undefined => {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
};

/** The host of one run's turtle drawing. */
export function TurtleHost(props: {
  trace: unknown;
  label: string;
  start?: 'final' | 'animate';
  announce?: (text: string) => void;
}) {
  const words = useWords();
  const host = useRef<HTMLDivElement>(null);
  const player = useRef<TurtlePlayer | null>(null);
  const announce = useRef(props.announce);
  announce.current = props.announce;

  useEffect(() => {
    if (!host.current) return;
    const speed = keptSpeed(storage());
    const made = createTurtlePlayer(host.current, {
      trace: props.trace,
      words,
      label: props.label,
      start: props.start ?? 'animate',
      ...(speed ? { speed } : {}),
      ...(props.announce ? { announce: (text: string) => announce.current?.(text) } : {}),
      onSpeedChange: (s) => keepSpeed(storage(), s),
    });
    player.current = made;
    return () => {
      made.destroy();
      player.current = null;
    };
  }, [words]);

  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    player.current?.setTrace(props.trace);
  }, [props.trace]);

  return <div class="fenn-turtle-host" data-turtle="" ref={host} />;
}
