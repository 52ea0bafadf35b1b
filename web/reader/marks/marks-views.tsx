// The marks in the page's frame: the app-bar buttons that bookmark or question the passage at
// the top of the page, and the list of the learner's marks in the contents.
import { useEffect, useRef } from 'preact/hooks';
import { useWords } from '../../i18n/context';
import type { ChapterOutline } from '../pages/outlines';
import { addStyleSheet } from '../../styles/sheets';
import type { MarkEntry } from './find';
import { cutText, markPlace, markQuote } from './labels';
import type { MarksState } from './marks-state';

const MARKS_CSS = `.fenn-marks-buttons{display:inline-flex;gap:.4rem}
.fenn-marks-button{display:inline-flex;align-items:center;gap:.35rem;min-height:2.25rem;padding:0 .7rem;border:1px solid var(--fenn-rule);border-radius:6px;background:transparent;color:var(--fenn-ink);font:500 .8125rem var(--fenn-font-ui);cursor:pointer}
.fenn-marks-button[disabled]{opacity:.55;cursor:not-allowed}
@media (max-width:63.999rem){.fenn-marks-button-word{position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}}
.fenn-marks-list{margin-top:1rem;font:.8125rem/1.45 var(--fenn-font-ui)}
.fenn-marks-list h3{font-size:.72rem;text-transform:uppercase;letter-spacing:.09em;color:var(--fenn-ink-muted);margin:.8rem 0 .3rem}
.fenn-marks-list ul{list-style:none;margin:0;padding:0;display:grid;gap:.4rem}
.fenn-marks-item a{display:flex;gap:.4rem;color:var(--fenn-ink);text-decoration:none;padding:.3rem .5rem;border-radius:6px}
.fenn-marks-item a:hover{background:var(--fenn-surface)}
.fenn-marks-icon{flex:none;width:1.1em;text-align:center;color:var(--fenn-accent)}
.fenn-marks-quote,.fenn-marks-note{color:var(--fenn-ink-muted);display:block}
.fenn-marks-actions{display:flex;flex-wrap:wrap;gap:.4rem;margin-top:.5rem}
.fenn-marks-item .fenn-marks-actions button{font:inherit;background:none;border:0;color:var(--fenn-accent);text-decoration:underline;cursor:pointer;padding:0 .5rem}
.fenn-marks-dialog{width:min(34rem,100vw - 2rem);border:1px solid var(--fenn-rule);border-radius:10px;background:var(--fenn-paper);color:var(--fenn-ink);font-family:var(--fenn-font-ui);box-shadow:0 12px 40px rgb(0 0 0 / 25%)}
.fenn-marks-dialog::backdrop{background:rgb(0 0 0 / 35%)}
.fenn-marks-dialog textarea,.fenn-marks-dialog select{width:100%;box-sizing:border-box;border:1.5px solid var(--fenn-field-border);border-radius:6px;background:var(--fenn-surface-raised);color:var(--fenn-ink);font:inherit;padding:.4rem}
.fenn-marks-field{display:grid;gap:.3rem;margin:.8rem 0}
.fenn-marks-status{position:fixed;bottom:1rem;left:50%;transform:translateX(-50%);z-index:15;background:var(--fenn-ink);color:var(--fenn-paper);padding:.5rem .9rem;border-radius:8px;font:.875rem var(--fenn-font-ui)}
.fenn-marks-status:empty{display:none}
.fenn-marks-marker{position:absolute;width:28px;height:28px;border-radius:50%;border:1.5px solid var(--fenn-accent);background:var(--fenn-surface-raised);color:var(--fenn-accent);font:700 .9rem var(--fenn-font-ui);cursor:pointer}
.fenn-marks-hover{border-style:dashed;background:transparent;opacity:.85}
.fenn-marks-outline{position:absolute;box-sizing:border-box;pointer-events:none;border:2px solid var(--fenn-focus);border-radius:8px}
@media (forced-colors:active){.fenn-marks-marker,.fenn-marks-outline{border-color:CanvasText;forced-color-adjust:none}}
@media print{.fenn-marks-buttons,.fenn-marks-list,.fenn-marks-marker,.fenn-marks-outline,.fenn-marks-status{display:none!important}}`;

/** Adds the marks' style sheet to a document once. */
export function addMarksStyles(doc: Document): void {
  addStyleSheet(doc, 'fenn-marks-styles', MARKS_CSS);
}

/** "Bookmark this place" and "I don't get this" in the app bar, while a chapter is shown. */
export function MarksButtons(props: {
  marks: MarksState;
  onBookmark: () => void;
  onAsk: (opener: HTMLElement) => void;
}) {
  const words = useWords();
  const root = useRef<HTMLSpanElement>(null);
  useEffect(() => {
    if (root.current) addMarksStyles(root.current.ownerDocument);
  }, []);
  const off = !props.marks.available.value;
  return (
    <span class="fenn-marks-buttons" ref={root}>
      <button
        type="button"
        class="fenn-marks-button"
        disabled={off}
        aria-label={words.t('marks.bookmarkHere')}
        title={words.t('marks.bookmarkHere')}
        onClick={props.onBookmark}
      >
        <BookmarkIcon />
        <span class="fenn-marks-button-word">{words.t('marks.bookmark')}</span>
      </button>
      <button
        type="button"
        class="fenn-marks-button"
        disabled={off}
        title={words.t('marks.askTitle')}
        onClick={(e) => props.onAsk(e.currentTarget as HTMLElement)}
      >
        <span aria-hidden="true">?</span>
        <span class="fenn-marks-button-word">{words.t('marks.ask')}</span>
      </button>
    </span>
  );
}

const GROUPS = [
  { key: 'marks.questions', test: (e: MarkEntry) => e.mark.kind === 'question' && e.mark.resolvedAt === undefined },
  { key: 'marks.bookmarks', test: (e: MarkEntry) => e.mark.kind === 'bookmark' },
  { key: 'marks.resolved', test: (e: MarkEntry) => e.mark.kind === 'question' && e.mark.resolvedAt !== undefined },
];

/** A bookmark shape, drawn in the text colour. */
function BookmarkIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" aria-hidden="true" focusable="false">
      <path d="M3 1.5h8v11l-4-3-4 3z" fill="none" stroke="currentColor" stroke-width="1.5" stroke-linejoin="round" />
    </svg>
  );
}

const ICONS = { bookmark: <BookmarkIcon />, question: '?', resolved: '✓' };

/** Where focus goes after an action on the mark at `index`: the next mark still listed, else an earlier one, else the title. */
export function focusAfterAction(
  doc: Document,
  ids: readonly number[],
  index: number,
  title: HTMLElement | null,
): void {
  setTimeout(() => {
    const order = [...ids.slice(index + 1), ...ids.slice(0, index).reverse()];
    for (const id of order) {
      const link = doc.querySelector<HTMLElement>(`[data-mark-link="${id}"]`);
      if (link) {
        link.focus();
        return;
      }
    }
    title?.focus();
  }, 30);
}

/** The learner's marks in the contents, grouped; nothing when there are none. */
export function MarksList(props: {
  marks: MarksState;
  chapterHref: (outline: ChapterOutline, section?: string) => string;
  onFollow?: (id: number) => void;
}) {
  const words = useWords();
  const title = useRef<HTMLHeadingElement>(null);
  const entries = props.marks.entries.value;
  if (entries.length === 0) return null;
  const ids = entries.map((e) => e.mark.id ?? 0);
  const after = (index: number, action: Promise<unknown>) =>
    void action.then(() => title.current && focusAfterAction(title.current.ownerDocument, ids, index, title.current));
  return (
    <section class="fenn-marks-list" aria-labelledby="fenn-marks-list-title">
      <h2 id="fenn-marks-list-title" class="toc-heading" tabIndex={-1} ref={title}>
        {words.t('marks.yourMarks')}
      </h2>
      {GROUPS.map((group) => {
        const items = entries.filter(group.test);
        if (items.length === 0) return null;
        return (
          <div key={group.key}>
            <h3>{words.t(group.key)}</h3>
            <ul>
              {items.map((entry) => {
                const id = entry.mark.id ?? 0;
                const resolved = entry.mark.resolvedAt !== undefined;
                const kind = entry.mark.kind === 'bookmark' ? 'bookmark' : resolved ? 'resolved' : 'question';
                const kindWord = words.t(
                  kind === 'bookmark'
                    ? 'marks.kindBookmark'
                    : kind === 'resolved'
                      ? 'marks.kindResolved'
                      : 'marks.kindQuestion',
                );
                const place = markPlace(entry, words);
                const quote = markQuote(entry, 56, words);
                const index = ids.indexOf(id);
                return (
                  <li class="fenn-marks-item" key={id}>
                    <a
                      href={props.marks.href(entry, props.chapterHref)}
                      data-mark-link={String(id)}
                      onClick={() => props.onFollow?.(id)}
                    >
                      <span class="fenn-marks-icon" aria-hidden="true">
                        {ICONS[kind]}
                      </span>
                      <span>
                        <span class="fenn-visually-hidden">{kindWord}: </span>
                        {place}
                        {quote ? <span class="fenn-marks-quote">{quote}</span> : null}
                        {entry.mark.note ? <span class="fenn-marks-note">{cutText(entry.mark.note, 140)}</span> : null}
                      </span>
                    </a>
                    <span class="fenn-marks-actions">
                      {entry.mark.kind === 'question' ? (
                        <button type="button" onClick={() => after(index, props.marks.setResolved(id, !resolved))}>
                          {words.t(resolved ? 'marks.stillDont' : 'marks.getItNow')}
                        </button>
                      ) : null}
                      <button type="button" onClick={() => after(index, props.marks.remove(id))}>
                        {words.t('marks.remove')}
                        <span class="fenn-visually-hidden">
                          {words.t('marks.removeKind', { kind: kindWord.toLocaleLowerCase(words.language), place })}
                        </span>
                      </button>
                    </span>
                  </li>
                );
              })}
            </ul>
          </div>
        );
      })}
    </section>
  );
}
