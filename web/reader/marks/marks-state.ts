// The learner's bookmarks and questions in the open book: read from the store, located in
// the chapters, changed through the store, and told to the learner in a short status message.
import { computed, signal, type ReadonlySignal } from '@preact/signals';
import type { Words } from '../../i18n/words';
import type { LearnerStore } from '../../records/store';
import type { MarkRecord } from '../../records/types';
import { chapterKey } from '../package/model';
import { chapterName, type ChapterOutline } from '../pages/outlines';
import { compareEntries, locateMark, markAddress, type MarkEntry } from './find';
import { anchorOf, sameAnchor, type Passage } from './passages';
import { cutText, meaningfulQuote, passageLabel } from './labels';

/** What the marks need of the learner store. */
export type MarksStore = Pick<LearnerStore, 'listMarks' | 'addMark' | 'updateMark' | 'removeMark'>;

/** How long a status message stays. */
export const MESSAGE_MS = 6000;
/** The longest note a question keeps, as typed. */
export const NOTE_LIMIT = 500;

/** A status message; the serial changes with every message, so a repeat is said again. */
export interface MarksMessage {
  readonly text: string;
  readonly serial: number;
}

/** Everything the marks state is given. */
export interface MarksOptions {
  readonly store: MarksStore | null;
  readonly bookId: string;
  readonly outlines: readonly ChapterOutline[];
  readonly now: () => number;
  readonly words: Words;
  /** Where failures are reported for developers. */
  readonly warn?: (message: string, error: unknown) => void;
  readonly timers?: { setTimeout(run: () => void, ms: number): unknown; clearTimeout(handle: unknown): void };
}

/** The marks of one book for one learner. */
export class MarksState {
  private readonly marks = signal<readonly MarkRecord[] | null>(null);
  private readonly said = signal<MarksMessage | null>(null);
  private messageTimer: unknown;
  private serial = 0;

  /** A store is open and the marks were read. */
  readonly available: ReadonlySignal<boolean> = computed(
    () => this.options.store !== null && this.marks.value !== null,
  );
  /** The marks located in the book, in list order. */
  readonly entries: ReadonlySignal<readonly MarkEntry[]> = computed(() =>
    (this.marks.value ?? []).map((m) => locateMark(m, this.options.outlines)).sort(compareEntries),
  );
  /** The status message on show, if any. */
  readonly message: ReadonlySignal<MarksMessage | null> = this.said;

  constructor(private readonly options: MarksOptions) {}

  private warn(message: string, error: unknown): void {
    (this.options.warn ?? ((m, e) => console.warn(m, e)))(message, error);
  }

  /** Reads the book's marks; a failure leaves them unavailable. */
  async load(): Promise<void> {
    const store = this.options.store;
    if (!store) return;
    try {
      this.marks.value = await store.listMarks(this.options.bookId);
    } catch (e) {
      this.marks.value = null;
      this.warn('Fennwold: could not read your bookmarks and questions', e);
    }
  }

  /** Shows a short message for a few seconds. */
  say(text: string): void {
    const timers = this.options.timers ?? {
      setTimeout: (r: () => void, ms: number) => setTimeout(r, ms),
      clearTimeout: (h: unknown) => clearTimeout(h as number),
    };
    if (this.messageTimer !== undefined) timers.clearTimeout(this.messageTimer);
    this.said.value = { text, serial: ++this.serial };
    this.messageTimer = timers.setTimeout(() => {
      this.said.value = null;
      this.messageTimer = undefined;
    }, MESSAGE_MS);
  }

  private async write<T>(run: (store: MarksStore) => Promise<T>): Promise<T | undefined> {
    const store = this.options.store;
    try {
      if (!store || this.marks.value === null) throw new Error('the marks are not open');
      return await run(store);
    } catch (e) {
      this.warn('Fennwold: could not save your bookmark or question', e);
      this.say(this.options.words.t('marks.notWritable'));
      return undefined;
    }
  }

  private find(id: number): MarkRecord | undefined {
    return this.marks.value?.find((m) => m.id === id);
  }

  private replace(mark: MarkRecord): void {
    this.marks.value = (this.marks.value ?? []).map((m) => (m.id === mark.id ? mark : m));
  }

  /** "Chapter 2, Speed": where a passage is, for messages. */
  where(outline: ChapterOutline, passage: Passage | undefined): string {
    const words = this.options.words;
    const section = passage ? outline.sections.find((s) => s.id === passage.section) : undefined;
    if (!section && outline.number === undefined) return outline.title;
    return `${chapterName(outline, words)}, ${section ? section.title : outline.title}`;
  }

  /** Bookmarks the passage, unless the same place is bookmarked already. */
  async bookmarkHere(outline: ChapterOutline, passage: Passage): Promise<boolean> {
    const words = this.options.words;
    const chapter = chapterKey(outline.chapter.file);
    const anchor = anchorOf(passage);
    const where = this.where(outline, passage);
    if (
      (this.marks.value ?? []).some(
        (m) => m.kind === 'bookmark' && m.chapter === chapter && sameAnchor(m.anchor, anchor),
      )
    ) {
      this.say(words.t('marks.already', { where }));
      return false;
    }
    const now = this.options.now();
    const mark: MarkRecord = {
      bookId: this.options.bookId,
      chapter,
      kind: 'bookmark',
      anchor,
      createdAt: now,
      updatedAt: now,
    };
    const id = await this.write((s) => s.addMark(mark));
    if (id === undefined) return false;
    this.marks.value = [...(this.marks.value ?? []), { ...mark, id }];
    this.say(words.t('marks.bookmarked', { where }));
    return true;
  }

  /** Adds a question on the passage with an optional note; answers the new mark's id. */
  async addQuestion(outline: ChapterOutline, passage: Passage, note: string): Promise<number | undefined> {
    const words = this.options.words;
    const now = this.options.now();
    const text = note.trim();
    const mark: MarkRecord = {
      bookId: this.options.bookId,
      chapter: chapterKey(outline.chapter.file),
      kind: 'question',
      anchor: anchorOf(passage),
      ...(text ? { note: text } : {}),
      createdAt: now,
      updatedAt: now,
    };
    const id = await this.write((s) => s.addMark(mark));
    if (id === undefined) return undefined;
    this.marks.value = [...(this.marks.value ?? []), { ...mark, id }];
    const what = meaningfulQuote(passage.quote) ? passageLabel(passage, 48, words) : words.t('marks.yourQuestion');
    this.say(words.t('marks.savedQuestion', { what }));
    return id;
  }

  /** Marks a question understood, or not understood any more. */
  async setResolved(id: number, resolved: boolean): Promise<boolean> {
    const mark = this.find(id);
    if (!mark || mark.kind !== 'question') return false;
    const t = Math.max(this.options.now(), mark.createdAt);
    const { resolvedAt: _, ...rest } = mark;
    const next: MarkRecord = {
      ...rest,
      updatedAt: Math.max(t, mark.updatedAt),
      ...(resolved ? { resolvedAt: t } : {}),
    };
    const ok = await this.write((s) => s.updateMark(next));
    if (!ok) return false;
    this.replace(next);
    this.say(this.options.words.t(resolved ? 'marks.understood' : 'marks.notUnderstood'));
    return true;
  }

  /** Saves a question's note; an empty text removes it. */
  async saveNote(id: number, text: string): Promise<boolean> {
    const mark = this.find(id);
    if (!mark) return false;
    const note = text.trim();
    const { note: _, ...rest } = mark;
    const next: MarkRecord = {
      ...rest,
      ...(note ? { note } : {}),
      updatedAt: Math.max(this.options.now(), mark.updatedAt),
    };
    const ok = await this.write((s) => s.updateMark(next));
    if (!ok) return false;
    this.replace(next);
    this.say(this.options.words.t('marks.noteSaved'));
    return true;
  }

  /** Removes a mark. */
  async remove(id: number): Promise<boolean> {
    const mark = this.find(id);
    if (!mark) return false;
    const ok = await this.write((s) => s.removeMark(this.options.bookId, id));
    if (!ok) return false;
    this.marks.value = (this.marks.value ?? []).filter((m) => m.id !== id);
    this.say(this.options.words.t(mark.kind === 'bookmark' ? 'marks.bookmarkRemoved' : 'marks.questionRemoved'));
    return true;
  }

  /** The address of a mark: its chapter with the mark named, or the first chapter's. */
  href(entry: MarkEntry, chapterHref: (outline: ChapterOutline, section?: string) => string): string {
    const outline = entry.outline ?? this.options.outlines[0];
    if (!outline) return '#';
    return entry.outline && entry.mark.id !== undefined
      ? chapterHref(outline, markAddress(entry.mark.id))
      : chapterHref(outline);
  }

  /** A note cut as the lists show it. */
  static noteText(note: string | undefined, max: number): string | undefined {
    return note ? cutText(note, max) : undefined;
  }
}
