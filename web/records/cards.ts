import { type Card, createEmptyCard, fsrs, generatorParameters, type Grade, Rating } from 'ts-fsrs';

/** A spaced-review card as stored: the scheduler's fields with dates as ISO text. */
export interface StoredCard {
  due: string;
  stability: number;
  difficulty: number;
  elapsed_days: number;
  scheduled_days: number;
  learning_steps: number;
  reps: number;
  lapses: number;
  state: number;
  last_review?: string;
}

/** How a learner rates a review, as the scheduler's grades. */
export type RatingName = 'again' | 'hard' | 'good';

const GRADES: Record<RatingName, Grade> = { again: Rating.Again, hard: Rating.Hard, good: Rating.Good };
const NUMERIC = [
  'stability',
  'difficulty',
  'elapsed_days',
  'scheduled_days',
  'learning_steps',
  'reps',
  'lapses',
  'state',
] as const;
const DAY_MS = 86_400_000;

// Default parameters, no fuzz and no short-term steps: the same ratings at the
// same times must give the same cards in every process.
const scheduler = fsrs(generatorParameters({ enable_fuzz: false, enable_short_term: false }));

function readDate(value: unknown): Date | undefined {
  let date: Date | undefined;
  if (value instanceof Date) date = new Date(value.getTime());
  else if (typeof value === 'number' && Number.isFinite(value)) date = new Date(value);
  else if (typeof value === 'string') date = new Date(value);
  return date && Number.isFinite(date.getTime()) ? date : undefined;
}

/** The stored form of a scheduler card (or of a stored card). */
export function cardToJson(card: Card | StoredCard): StoredCard {
  const c = card as unknown as Record<string, unknown>;
  const out: StoredCard = {
    due: (readDate(c.due) as Date).toISOString(),
    stability: c.stability as number,
    difficulty: c.difficulty as number,
    elapsed_days: typeof c.elapsed_days === 'number' ? c.elapsed_days : 0,
    scheduled_days: c.scheduled_days as number,
    learning_steps: typeof c.learning_steps === 'number' ? c.learning_steps : 0,
    reps: c.reps as number,
    lapses: c.lapses as number,
    state: c.state as number,
  };
  const last = readDate(c.last_review);
  if (last) out.last_review = last.toISOString();
  return out;
}

/** A stored card read from an object or JSON text, or nothing when it is not a valid card. */
export function parseCard(value: unknown): StoredCard | undefined {
  let v = value;
  if (typeof v === 'string') {
    try {
      v = JSON.parse(v);
    } catch {
      return undefined;
    }
  }
  if (!v || typeof v !== 'object' || Array.isArray(v)) return undefined;
  const c = v as Record<string, unknown>;
  const due = readDate(c.due);
  if (!due) return undefined;
  for (const field of NUMERIC) if (typeof c[field] !== 'number') return undefined;
  const out: StoredCard = { due: due.toISOString() } as StoredCard;
  for (const field of NUMERIC) (out as unknown as Record<string, number>)[field] = c[field] as number;
  const last = readDate(c.last_review);
  if (last) out.last_review = last.toISOString();
  return out;
}

/** When a review card is next due, in milliseconds since the epoch. */
export function cardDue(card: StoredCard): number {
  return Date.parse(card.due);
}

function toScheduler(card: StoredCard): Card {
  return {
    due: new Date(card.due),
    stability: card.stability,
    difficulty: card.difficulty,
    elapsed_days: card.elapsed_days,
    scheduled_days: card.scheduled_days,
    learning_steps: card.learning_steps,
    reps: card.reps,
    lapses: card.lapses,
    state: card.state,
    ...(card.last_review ? { last_review: new Date(card.last_review) } : {}),
  } as Card;
}

/** The scheduler's next card for a rating given at `at` (ms). */
export function rateCard(card: StoredCard, at: number, rating: RatingName): StoredCard {
  const next = cardToJson(scheduler.next(toScheduler(card), new Date(at), GRADES[rating]).card);
  // Whole days since the previous review, as the card records it.
  next.elapsed_days = card.last_review ? Math.max(0, Math.floor((at - Date.parse(card.last_review)) / DAY_MS)) : 0;
  return next;
}

/** A concept's first card: a new card rated Good when it became learned. */
export function firstCard(at: number): StoredCard {
  return rateCard(cardToJson(createEmptyCard(new Date(at))), at, 'good');
}
