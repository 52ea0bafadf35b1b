// Small texts that several pages share: times and durations, digit grouping, where a
// checkpoint is, why an exercise could not be saved, and whether a message speaks of a hint.
import type { Words } from '../../i18n/words';

const DAY_MS = 86_400_000;

function localMidnight(ms: number): number {
  const d = new Date(ms);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
}

/** Whole calendar days from the day of `now` to the day of `time`, by local midnights. */
export function calendarDays(time: number, now: number): number {
  return Math.round((localMidnight(time) - localMidnight(now)) / DAY_MS);
}

/** Hour and two-digit minute in the words' language. */
export function clockText(time: number, words: Words): string {
  return new Intl.DateTimeFormat(words.language, { hour: 'numeric', minute: '2-digit' }).format(time);
}

/** Weekday, month and day in the words' language. */
export function dateText(time: number, words: Words): string {
  return new Intl.DateTimeFormat(words.language, { weekday: 'long', month: 'long', day: 'numeric' }).format(time);
}

/** When something happens, told from now: "now", "today at …", "tomorrow at …" or a date. */
export function whenText(time: number, now: number, words: Words): string {
  if (time <= now) return words.t('when.now');
  const days = calendarDays(time, now);
  const at = clockText(time, words);
  if (days <= 0) return words.t('when.today', { time: at });
  if (days === 1) return words.t('when.tomorrow', { time: at });
  return words.t('when.date', { date: dateText(time, words), time: at });
}

/** A length of time in whole minutes, hours or days. */
export function durationText(ms: number, words: Words): string {
  const minutes = Math.round(ms / 60_000);
  if (minutes < 60) return words.t('when.minutes', { n: Math.max(1, minutes) });
  const hours = Math.round(ms / 3_600_000);
  if (hours < 48) return words.t('when.aboutHours', { n: hours });
  return words.t('when.aboutDays', { n: Math.round(ms / DAY_MS) });
}

/** Minus signs as U+2212, and runs of five or more digits grouped in threes with a narrow space. */
export function groupDigits(text: string): string {
  return text.replace(/-/g, '\u2212').replace(/(?<![\d.])\d{5,}/g, (run) => run.replace(/\B(?=(\d{3})+$)/g, '\u202f'));
}

/** Where a gate stands: its chapter and its place among that chapter's gates. */
export interface GateLocation {
  readonly index: number;
  readonly count: number;
  readonly chapter?: number;
  readonly title?: string;
}

/** A chapter as the gate location reads it. */
export interface GateChapter {
  readonly gates: readonly string[];
  readonly number?: number;
  readonly title: string;
}

/** The location of a gate among the book's chapters, or undefined when no chapter holds it. */
export function gateLocation(gateId: string, chapters: readonly GateChapter[]): GateLocation | undefined {
  for (const chapter of chapters) {
    const index = chapter.gates.indexOf(gateId);
    if (index >= 0) return { index, count: chapter.gates.length, chapter: chapter.number, title: chapter.title };
  }
  return undefined;
}

/** "in Chapter 3", "2 in Chapter 3", "in “Preface”" or "in this book". */
export function gateLocationText(location: GateLocation | undefined, words: Words): string {
  if (!location) return words.t('gate.whereBook');
  if (location.chapter === undefined) {
    return location.title ? words.t('gate.whereTitled', { title: location.title }) : words.t('gate.whereBook');
  }
  if (location.count > 1) return words.t('gate.whereNth', { n: location.index + 1, chapter: location.chapter });
  return words.t('gate.where', { chapter: location.chapter });
}

const ERROR_KEYS: Readonly<Record<string, string>> = {
  locked: 'exercise.errorLocked',
  'confirm-required': 'exercise.errorConfirm',
};

/** What the learner reads when an exercise operation failed, by the error's code. */
export function exerciseErrorText(error: { code?: unknown } | null | undefined, words: Words, inApp: boolean): string {
  const code = typeof error?.code === 'string' ? error.code : '';
  if (code === 'closed') return words.t(inApp ? 'exercise.errorClosedApp' : 'exercise.errorClosed');
  return words.t(Object.hasOwn(ERROR_KEYS, code) ? ERROR_KEYS[code] : 'exercise.errorSave');
}

/** Whether a message already speaks of a hint, in the words' language. */
export function mentionsHint(text: string, words: Words): boolean {
  const word = words.language === 'en' ? 'hint' : words.t('hint.word');
  return text.toLocaleLowerCase(words.language).includes(word.toLocaleLowerCase(words.language));
}
