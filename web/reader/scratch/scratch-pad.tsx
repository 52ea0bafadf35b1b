// The drawing area under the scratch paper: a canvas to sketch on with a pen, a finger or a
// mouse, with undo and clear, palm rejection, a capacity, and a debounced save of its strokes.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { Pointer, Stroke } from '../../records/types';
import { useDebouncedSave } from './debounced-save';
import {
  addPoint,
  admit,
  canUndo,
  clear,
  commitStroke,
  inkWidth,
  isFull,
  PAGE_PEN,
  padHeight,
  padPoint,
  pointCount,
  pointerKind,
  pressureOf,
  undo,
  type PadChange,
  type PadState,
} from './strokes';
import { callSafely, workRecord, type WorkStore } from './work-store';

/** How long after the last change the strokes are saved. */
export const PAD_SAVE_MS = 700;

/** What the drawing area is given. */
export interface ScratchPadProps {
  readonly store: WorkStore | null;
  readonly bookId: string;
  readonly exerciseId: string;
  readonly variant: number;
  readonly domId: string;
  readonly now: () => number;
  readonly say: (text: string) => void;
  readonly onSaveError: (message: string | undefined) => void;
  /** Start empty instead of from the page's cache. */
  readonly blank?: boolean;
  readonly onDraw?: () => void;
}

interface Live {
  pointerId: number;
  pointer: Pointer;
  points: readonly number[];
}

function drawStroke(ctx: CanvasRenderingContext2D, points: readonly number[], width: number, from = 0): void {
  for (let i = from; i < points.length; i += 3) {
    const x = points[i] * width;
    const y = points[i + 1] * width;
    if (i === 0) {
      ctx.beginPath();
      ctx.arc(x, y, inkWidth(points[2], width) / 2, 0, Math.PI * 2);
      ctx.fill();
      continue;
    }
    ctx.beginPath();
    ctx.lineWidth = inkWidth((points[i - 1] + points[i + 2]) / 2, width);
    ctx.moveTo(points[i - 3] * width, points[i - 2] * width);
    ctx.lineTo(x, y);
    ctx.stroke();
  }
}

/** The drawing area: label, canvas, Undo and Clear, and a note when it is full. */
export function ScratchPad(props: ScratchPadProps) {
  const words = useWords();
  const record = workRecord(props.store, props.bookId, props.exerciseId, props.variant);
  const [pad, setPad] = useState<PadState>(() => ({ strokes: props.blank ? [] : (record.strokes ?? []), steps: [] }));
  const [width, setWidth] = useState(0);
  const [scheme, setScheme] = useState(0);
  const canvas = useRef<HTMLCanvasElement>(null);
  const live = useRef<Live | null>(null);
  const padRef = useRef(pad);
  padRef.current = pad;
  const propsRef = useRef(props);
  propsRef.current = props;

  const saving = useDebouncedSave(PAD_SAVE_MS, () => {
    const p = propsRef.current;
    if (!p.store) return undefined;
    const strokes = padRef.current.strokes.map((s) => ({ pointer: s.pointer, points: s.points.slice() }));
    const store = p.store;
    return callSafely(() =>
      store.saveScratch({
        bookId: p.bookId,
        exerciseId: p.exerciseId,
        variant: p.variant,
        strokes,
        updatedAt: Math.round(p.now()),
      }),
    ).then(
      () => propsRef.current.onSaveError(undefined),
      (e) => {
        console.warn(`Fennwold: the scratch drawing of exercise "${p.exerciseId}" could not be saved`, e);
        propsRef.current.onSaveError(words.t('scratch.saveFailed'));
      },
    );
  });

  const changed = (next: PadState) => {
    setPad(next);
    padRef.current = next;
    record.strokes = next.strokes.slice();
    saving.changed();
  };

  // The width is observed; the height follows the width and the strokes.
  useEffect(() => {
    const el = canvas.current;
    if (!el) return;
    const measure = () => setWidth(el.clientWidth || el.parentElement?.clientWidth || 0);
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  // The ink takes the text colour, so the pad is drawn again when the colour scheme changes.
  useEffect(() => {
    const bump = () => setScheme((n) => n + 1);
    const media = window.matchMedia?.('(prefers-color-scheme: dark)');
    media?.addEventListener?.('change', bump);
    const observer = typeof MutationObserver === 'undefined' ? undefined : new MutationObserver(bump);
    observer?.observe(document.documentElement, {
      attributes: true,
      attributeFilter: ['data-theme', 'class', 'style'],
    });
    return () => {
      media?.removeEventListener?.('change', bump);
      observer?.disconnect();
    };
  }, []);

  const height = padHeight(width || 1, pad.strokes);

  const context = (): CanvasRenderingContext2D | null => {
    const el = canvas.current;
    let ctx: CanvasRenderingContext2D | null = null;
    try {
      ctx = el?.getContext('2d') ?? null;
    } catch {
      ctx = null;
    }
    if (!el || !ctx) return null;
    const ratio = window.devicePixelRatio || 1;
    ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
    const ink = getComputedStyle(el).color || '#000';
    ctx.strokeStyle = ink;
    ctx.fillStyle = ink;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    return ctx;
  };

  useEffect(() => {
    const el = canvas.current;
    if (!el || width === 0) return;
    const ratio = window.devicePixelRatio || 1;
    el.width = Math.round(width * ratio);
    el.height = Math.round(height * ratio);
    const ctx = context();
    if (!ctx) return;
    ctx.clearRect(0, 0, width, height);
    for (const s of pad.strokes) drawStroke(ctx, s.points, width);
    if (live.current) drawStroke(ctx, live.current.points, width);
  }, [pad, width, height, scheme]);

  const full = isFull(pad.strokes);

  const pointAt = (e: PointerEvent, kind: Pointer): [number, number, number] => {
    const rect = canvas.current!.getBoundingClientRect();
    return padPoint(
      e.clientX - rect.left,
      e.clientY - rect.top,
      { width: width || rect.width, height },
      pressureOf(kind, e.pressure),
    );
  };

  const onPointerDown = (e: PointerEvent) => {
    const kind = pointerKind(e.pointerType);
    const outcome = admit(kind, live.current?.pointer, PAGE_PEN, e.button === 0);
    if (outcome === 'ignore') return;
    e.preventDefault();
    if (kind === 'pen') PAGE_PEN.penSeen = true;
    if (full) {
      props.say(words.t('scratch.full'));
      return;
    }
    if (outcome === 'replace') live.current = null;
    try {
      canvas.current?.setPointerCapture(e.pointerId);
    } catch {
      // Capture is a convenience: the stroke still draws without it.
    }
    const first = pointAt(e, kind);
    live.current = { pointerId: e.pointerId, pointer: kind, points: first };
    const ctx = context();
    if (ctx) drawStroke(ctx, first, width);
  };

  const onPointerMove = (e: PointerEvent) => {
    const stroke = live.current;
    if (!stroke || stroke.pointerId !== e.pointerId) return;
    const events = typeof e.getCoalescedEvents === 'function' ? e.getCoalescedEvents() : [];
    const elsewhere = pointCount(padRef.current.strokes);
    for (const ev of events.length ? events : [e]) {
      const before = stroke.points.length;
      const got = addPoint(stroke.points, pointAt(ev, stroke.pointer), elsewhere);
      stroke.points = got.points;
      if (got.outcome === 'added') {
        const ctx = context();
        if (ctx) drawStroke(ctx, stroke.points, width, before);
      }
    }
  };

  const finish = (e: PointerEvent, keep: boolean) => {
    const stroke = live.current;
    if (!stroke || stroke.pointerId !== e.pointerId) return;
    live.current = null;
    if (!keep || stroke.points.length === 0) {
      setPad({ ...padRef.current });
      return;
    }
    const next = commitStroke(padRef.current, { pointer: stroke.pointer, points: stroke.points.slice() } as Stroke);
    changed(next);
    props.onDraw?.();
    if (isFull(next.strokes)) props.say(words.t('scratch.fullNow'));
  };

  const apply = (change: PadChange) => {
    if (change.changed) changed(change.state);
    const params =
      change.said === 'scratch.undone'
        ? { left: words.t('scratch.strokes', { n: change.state.strokes.length }) }
        : undefined;
    props.say(words.t(change.said, params));
  };

  const labelId = `${props.domId}-scratch-label`;
  const count = pad.strokes.length;
  return (
    <div class="fenn-scratch" role="group" aria-labelledby={labelId} data-scratch="true">
      <p class="fenn-scratch-label" id={labelId}>
        <strong>{words.t('scratch.label')}</strong> <span class="fenn-scratch-sub">{words.t('scratch.sub')}</span>
      </p>
      <canvas
        ref={canvas}
        class="fenn-scratch-pad"
        role="img"
        aria-label={words.t('scratch.drawing', {
          contents: count === 0 ? words.t('scratch.empty') : words.t('scratch.strokes', { n: count }),
        })}
        data-strokes={count}
        style={{ width: '100%', height: `${height}px`, display: 'block' }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={(e) => finish(e, true)}
        onLostPointerCapture={(e) => finish(e, true)}
        onPointerCancel={(e) => finish(e, live.current?.pointer !== 'touch')}
        onContextMenu={(e) => e.preventDefault()}
      />
      <div class="fenn-scratch-actions">
        <button
          type="button"
          class="fenn-btn"
          aria-label={words.t('scratch.undoLabel')}
          aria-disabled={canUndo(pad) ? undefined : 'true'}
          onClick={() => apply(undo(padRef.current))}
        >
          {words.t('scratch.undo')}
        </button>
        <button
          type="button"
          class="fenn-btn"
          aria-label={words.t('scratch.clearLabel')}
          aria-disabled={count > 0 ? undefined : 'true'}
          onClick={() => apply(clear(padRef.current))}
        >
          {words.t('scratch.clear')}
        </button>
      </div>
      {full ? <p class="fenn-ex-note fenn-ex-note--warn">{words.t('scratch.full')}</p> : null}
    </div>
  );
}
