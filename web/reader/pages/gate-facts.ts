// What the checkpoint block needs to know around a gate, gathered from the reader session's
// snapshot and the book: where each exercise stands and its number, which concepts a pass
// opened, and where the book teaches the concepts the learner missed.
import type { Words } from '../../i18n/words';
import type { Concept } from '../package/book';
import type { ContentNode } from '../package/content';
import { chapterKey } from '../package/model';
import type { OutlinesContextValue } from './concept-places';
import type { GateFacts } from './gate-block';
import { chapterName, type ChapterOutline } from './outlines';

/** The book's exercises as the gate facts read them: the node by id and the file of its chapter. */
export interface ExerciseBlocks {
  readonly exercises: ReadonlyMap<string, ContentNode>;
  readonly chapterOf: ReadonlyMap<string, string>;
}

/** A gate as the facts read it. */
export interface FactsGate {
  readonly chapter: string;
  readonly passed: boolean;
  readonly certifies: readonly { readonly id: string }[];
  readonly missed: readonly { readonly id: string; readonly title: string }[];
}

/** Everything the facts are made from. */
export interface GateFactsSource {
  readonly gate: FactsGate;
  readonly blocks: ExerciseBlocks;
  /** The concept graph, for what a certified concept opens. */
  readonly concepts: Readonly<Record<string, Concept>>;
  /** Each concept's state now. */
  readonly stateOf: (conceptId: string) => string | undefined;
  readonly places: OutlinesContextValue;
  readonly now: number;
  readonly words: Words;
}

const outlineOf = (outlines: readonly ChapterOutline[], file: string | undefined) =>
  file === undefined ? undefined : outlines.find((o) => chapterKey(o.chapter.file) === chapterKey(file));

/** The facts around one gate. */
export function gateFacts(source: GateFactsSource): GateFacts {
  const { gate, blocks, places, words } = source;
  const certified = new Set(gate.certifies.map((c) => c.id));
  const nowOpen = gate.passed
    ? Object.entries(source.concepts)
        .filter(
          ([id, c]) =>
            !certified.has(id) &&
            (c.requires ?? []).some((r) => certified.has(r)) &&
            (source.stateOf(id) ?? 'locked') !== 'locked',
        )
        .map(([, c]) => c.title)
    : [];
  const reread = gate.missed.flatMap((c) => {
    const place = places.sections.get(c.id);
    if (!place) return [];
    const elsewhere = chapterKey(place.outline.chapter.file) !== chapterKey(gate.chapter);
    return [
      {
        concept: c.title,
        title: place.anchor === undefined ? chapterName(place.outline, words) : place.title,
        href: places.href(place.outline, place.anchor),
        ...(elsewhere ? { otherChapter: chapterName(place.outline, words) } : {}),
      },
    ];
  });
  return {
    exercise: (id) => {
      const node = blocks.exercises.get(id);
      if (!node) return undefined;
      const number = node.enumerator;
      return {
        chapter: blocks.chapterOf.get(id),
        ...(typeof number === 'string' || typeof number === 'number' ? { number: String(number) } : {}),
      };
    },
    nowOpen,
    reread,
    now: source.now,
    exerciseHref: (id) => {
      const outline = outlineOf(places.outlines, blocks.chapterOf.get(id));
      return outline ? places.href(outline, `exercise-${id}`) : `#exercise-${encodeURIComponent(id)}`;
    },
  };
}
