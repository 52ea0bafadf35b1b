// How a passage and a mark are named in lists, messages and the margin.
import type { Words } from '../../i18n/words';
import { chapterShort } from '../pages/outlines';
import type { MarkEntry } from './find';
import type { Passage } from './passages';

/** A text cut to `max` characters with "…", at the last space when that is past 60% of it. */
export function cutText(text: string, max: number, alwaysEllipsis = false): string {
  const points = [...text];
  if (points.length <= max) return alwaysEllipsis ? `${trimEnd(text)}…` : text;
  let cut = points.slice(0, max).join('');
  const space = cut.lastIndexOf(' ');
  if (space > max * 0.6) cut = cut.slice(0, space);
  return `${trimEnd(cut)}…`;
}

const trimEnd = (s: string) => s.replace(/[\s,;:]+$/u, '');

/** Whether a stored quote says anything ("[kind]" stands for a passage without text). */
export function meaningfulQuote(quote: string | undefined): boolean {
  return quote !== undefined && quote !== '' && !/^\[[a-z-]+\]$/.test(quote);
}

const KIND_WORD: Readonly<Record<string, string>> = {
  heading: 'passage.heading',
  paragraph: 'passage.paragraph',
  list: 'passage.list',
  formula: 'passage.formula',
  code: 'passage.code',
  figure: 'passage.figure',
  table: 'passage.table',
  note: 'passage.note',
  'key-idea': 'admonition.important',
  quote: 'passage.quote',
  rule: 'passage.rule',
  exercise: 'passage.exercise',
  explore: 'passage.explore',
  check: 'passage.check',
  gate: 'passage.gate',
  cell: 'passage.cell',
};

/** The word for a kind of passage. */
export function kindWord(kind: string, words: Words): string {
  return words.t(Object.hasOwn(KIND_WORD, kind) ? KIND_WORD[kind] : 'passage.passage');
}

/** A passage named for lists and messages, its quote cut to `max`. */
export function passageLabel(passage: Passage, max: number, words: Words): string {
  const raw = passage.shown ?? passage.quote;
  const has = meaningfulQuote(passage.quote);
  const quote = has ? cutText(raw, max, passage.longer) : '';
  const name = has ? words.t('marks.quoted', { quote }) : '';
  switch (passage.kind) {
    case 'exercise':
      if (passage.number !== undefined) return words.t('exercise.label', { number: passage.number });
      return has ? words.t('marks.labelExercise', { name }) : words.t('exercise.labelBare');
    case 'explore':
      if (passage.number !== undefined)
        return words.t('marks.labelExplore', { name: words.t('figure.label', { number: passage.number }) });
      return has ? words.t('marks.labelExplore', { name }) : words.t('explore.tag');
    case 'check':
      return has ? words.t('marks.labelCheck', { name }) : words.t('check.label');
    case 'gate':
      return has ? words.t('marks.labelGate', { name }) : words.t('gate.label');
    case 'heading':
      return has ? words.t('marks.labelHeading', { quote }) : kindWord('heading', words);
    case 'paragraph':
      return has ? name : words.t('passage.paragraph');
    case 'cell':
      return has ? words.t('marks.labelCell', { quote }) : words.t('passage.cell');
    default:
      return has
        ? words.t('marks.labelKind', { kind: kindWord(passage.kind, words), quote })
        : kindWord(passage.kind, words);
  }
}

/** Where a mark stands: chapter and section, or why it cannot be found. */
export function markPlace(entry: MarkEntry, words: Words): string {
  const outline = entry.outline;
  if (!outline) return words.t('marks.chapterGone');
  const short = chapterShort(outline, words);
  if (!entry.passage) return `${short} · ${words.t('marks.passageChanged')}`;
  const section = outline.sections.find((s) => s.id === entry.passage!.section);
  if (section) return `${short} · ${section.title}`;
  return outline.number === undefined ? outline.title : `${short} · ${outline.title}`;
}

/** What a mark quotes: the passage's label when found, else the text it read. */
export function markQuote(entry: MarkEntry, max: number, words: Words): string | undefined {
  if (entry.passage) return passageLabel(entry.passage, max, words);
  const quote = entry.mark.anchor.quote;
  if (meaningfulQuote(quote)) return words.t('marks.itRead', { quote: cutText(quote as string, max) });
  return undefined;
}
