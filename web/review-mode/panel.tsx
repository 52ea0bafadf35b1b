// The review panel beside the chapter: the reviewer's name, the threads of the chapter shown and
// of the whole book, the composer, replies, and saving the reviewer's file. Docked at the right
// in a wide window, a bottom sheet behind a toggle in a narrow one.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { BOOK_CHAPTER, REVIEWER_MIME, type ReviewerStatus } from '../editorial/names';
import type { Anchor } from '../editorial/problems';
import { reviewPeople, type RecordChapter, type ReviewRecord } from '../editorial/record';
import { anchorResolver, chapterBlocks, selectionAnchor, setHighlight } from '../editorial/anchors';
import { quoteTools } from '../editorial/quotes';
import type { Words } from '../i18n/words';
import { afterPaint } from '../reader/after-paint';
import { bringIntoView } from '../reader/paging/page-engine';
import { errorReason } from '../records/errors';
import { downloadBlob } from '../documents/pdf/actions';
import type { FennHost } from '../shell/host/contract';
import { PAGE_SAVES } from '../shell/pending-saves';
import { saveLabels } from '../shell/save-labels';
import { readSettings, writeSettings } from '../shell/settings-store';
import { useSettings } from '../shell/use-settings';
import { type Draft, type DraftTyping, hasItems, markedSaved, unsavedCount } from './draft';
import type { DraftStore } from './draft-store';
import { dayText, placeText, rv } from './places';
import { reviewFileOf } from './review-file';
import { buildThreads, localTime, newCommentId, replyReady, statusActions, type Thread } from './threads';

/** How many of a chapter's threads the panel draws in its first paint: more than a docked panel
 * shows below its head in a tall window, since each costs its part of that first frame. */
const FIRST_THREADS = 8;
/** How many more it draws each frame after, until all are drawn. */
const MORE_THREADS = 48;

/** Elements of the mode's own interface, never quoted nor highlighted. */
export const UI_SELECTOR = '#fenn-review, .fenn-rv-ui';
/** The window width from which the panel is docked at the right. */
export const DOCKED_QUERY = '(min-width: 1100px)';
/** How long after the page's last change of words the highlights are placed again. */
export const HIGHLIGHT_DEBOUNCE_MS = 250;
/** The longest a typed text waits before it is kept. */
export const TYPING_KEEP_MS = 1000;

/** What the panel is given. */
export interface ReviewPanelProps {
  readonly record: ReviewRecord;
  /** The chapter id of a chapter address name (the article's `data-chapter`). */
  readonly chapterOf: (slug: string) => string | undefined;
  readonly host?: Pick<FennHost, 'saveFile'>;
  readonly words: Words;
  readonly profile: string;
  readonly storage?: Storage;
  readonly drafts: DraftStore;
  readonly initial: Draft;
  readonly doc: Document;
  readonly now?: () => number;
  readonly random?: (bytes: Uint8Array) => void;
}

interface Composer {
  readonly chapter: string;
  /** The anchor it was opened with (a picked block, a selection). */
  readonly start?: Anchor;
  /** The "pinned to" choice: "" for the whole chapter, "section:label" or "block:id". */
  readonly choice: string;
  readonly body: string;
}

interface ReplyForm {
  readonly to: string;
  readonly status?: ReviewerStatus;
  readonly body: string;
}

const choiceOf = (anchor: Anchor | undefined): string =>
  anchor?.block !== undefined
    ? `block:${anchor.block}`
    : anchor?.section !== undefined
      ? `section:${anchor.section}`
      : '';

/** The anchor a composer's choice and starting anchor give; nothing when empty. */
export function composedAnchor(choice: string, start: Anchor | undefined): Anchor | undefined {
  const out: { -readonly [K in keyof Anchor]: Anchor[K] } = {};
  if (choice.startsWith('block:')) out.block = choice.slice(6);
  else if (choice.startsWith('section:')) out.section = choice.slice(8);
  if (start?.quote !== undefined) {
    out.quote = start.quote;
    if (start.before !== undefined) out.before = start.before;
    if (start.after !== undefined) out.after = start.after;
  }
  return Object.keys(out).length > 0 ? out : undefined;
}

const chapterArticle = (doc: Document): Element | null =>
  doc.querySelector('main article.fenn-chapter[data-chapter]') ??
  doc.querySelector('article.fenn-chapter[data-chapter]');

const useMedia = (doc: Document, query: string): boolean => {
  const win = doc.defaultView!;
  const list = useMemo(() => (typeof win.matchMedia === 'function' ? win.matchMedia(query) : undefined), [query]);
  const [matches, setMatches] = useState(() => list?.matches ?? false);
  useEffect(() => {
    if (!list) return;
    const changed = () => setMatches(list.matches);
    list.addEventListener?.('change', changed);
    return () => list.removeEventListener?.('change', changed);
  }, [list]);
  return matches;
};

/** The review panel. */
export function ReviewPanel(props: ReviewPanelProps) {
  const { record, words, doc, drafts, profile, storage } = props;
  const now = props.now ?? Date.now;
  const random = props.random ?? ((bytes: Uint8Array) => void crypto.getRandomValues(bytes));
  const win = doc.defaultView!;
  const t = (key: string, params?: Record<string, unknown>) => rv(words, key, params);
  const tools = useMemo(() => quoteTools(UI_SELECTOR), []);
  const settings = useSettings(profile, storage);
  const reviewer = settings.reviewer ?? '';
  const docked = useMedia(doc, DOCKED_QUERY);

  const [draft, setDraft] = useState(props.initial);
  const draftRef = useRef(draft);
  const [changingName, setChangingName] = useState(false);
  const [nameField, setNameField] = useState('');
  const [composer, setComposer] = useState<Composer | null>(() =>
    props.initial.typing?.comment
      ? {
          ...props.initial.typing.comment,
          start: props.initial.typing.comment.anchor,
          choice: choiceOf(props.initial.typing.comment.anchor),
        }
      : null,
  );
  const [reply, setReply] = useState<ReplyForm | null>(() => props.initial.typing?.reply ?? null);
  const [picking, setPicking] = useState(false);
  const [active, setActive] = useState<string | undefined>(undefined);
  const [notice, setNotice] = useState('');
  const [sheetOpen, setSheetOpen] = useState(() => props.initial.typing !== undefined);
  const [chapterSlug, setChapterSlug] = useState<string | undefined>(
    () => chapterArticle(doc)?.getAttribute('data-chapter') ?? undefined,
  );
  const [selection, setSelection] = useState<{ anchor: Anchor; left: number; top: number } | null>(null);
  const [pageRevision, setPageRevision] = useState(0);
  const saveButton = useRef<HTMLButtonElement>(null);
  const composerField = useRef<HTMLTextAreaElement>(null);
  const replyField = useRef<HTMLTextAreaElement>(null);
  const focusThread = useRef<string | undefined>(undefined);
  // A chapter may carry hundreds of threads: the first few are drawn with the panel, the rest a
  // batch a frame after, so that opening a busy review copy paints at once.
  const [drawn, setDrawn] = useState({ slug: chapterSlug, count: FIRST_THREADS });

  const chapter = chapterSlug !== undefined ? props.chapterOf(chapterSlug) : undefined;
  const recordChapter: RecordChapter | undefined = record.chapters.find((c) => c.id === chapter);
  const threads = useMemo(() => buildThreads(record, draft, reviewer), [record, draft, reviewer]);
  const chapterThreads = chapter === undefined ? [] : threads.filter((th) => th.chapter === chapter);
  const bookThreads = threads.filter((th) => th.chapter === BOOK_CHAPTER);
  const drawnCount = drawn.slug === chapterSlug ? drawn.count : FIRST_THREADS;
  useEffect(() => {
    if (drawnCount >= chapterThreads.length) return;
    return afterPaint(win, () => setDrawn({ slug: chapterSlug, count: drawnCount + MORE_THREADS }));
  }, [drawnCount, chapterThreads.length, chapterSlug]);
  /** Moves the focus to a thread once it is drawn: every thread is drawn from then on. */
  const focusOn = (id: string) => {
    focusThread.current = id;
    setDrawn({ slug: chapterSlug, count: Number.POSITIVE_INFINITY });
  };
  const people = useMemo(() => reviewPeople(record), [record]);
  const shown = docked || sheetOpen;

  // Notices: the line is emptied first, so that the same text said twice is announced twice.
  const noticeTimer = useRef<ReturnType<typeof setTimeout>>();
  const say = (text: string) => {
    setNotice('');
    clearTimeout(noticeTimer.current);
    noticeTimer.current = setTimeout(() => setNotice(text), 30);
  };
  useEffect(() => () => clearTimeout(noticeTimer.current), []);

  // Every change of the draft is kept at once; typing is kept at most a second later, and at once
  // when the window closes.
  const change = (next: Draft) => {
    const kept = drafts.keep(next);
    draftRef.current = kept;
    setDraft(kept);
  };
  const typingTimer = useRef<ReturnType<typeof setTimeout>>();
  const typingRef = useRef<DraftTyping | undefined>(props.initial.typing);
  const keepTyping = () => {
    clearTimeout(typingTimer.current);
    typingTimer.current = undefined;
    const typing = typingRef.current;
    const base = draftRef.current;
    if (JSON.stringify(base.typing) === JSON.stringify(typing)) return;
    const { typing: _old, ...rest } = base;
    change(typing ? { ...rest, typing } : rest);
  };
  const typed = (typing: DraftTyping | undefined) => {
    typingRef.current = typing;
    typingTimer.current ??= setTimeout(keepTyping, TYPING_KEEP_MS);
  };
  useEffect(() => {
    const off = PAGE_SAVES.add(() => {
      keepTyping();
      return drafts.settled(draftRef.current.key);
    });
    return () => {
      off();
      clearTimeout(typingTimer.current);
    };
  }, []);
  // Taken as the text is drawn, not after the next frame: a window closed just after a key would
  // otherwise keep the text without its last letters.
  useLayoutEffect(() => {
    const typing: { -readonly [K in keyof DraftTyping]: DraftTyping[K] } = {};
    if (composer && composer.body !== '')
      typing.comment = {
        chapter: composer.chapter,
        ...(composedAnchor(composer.choice, composer.start)
          ? { anchor: composedAnchor(composer.choice, composer.start) }
          : {}),
        body: composer.body,
      };
    if (reply && reply.body !== '') typing.reply = reply;
    const next = typing.comment || typing.reply ? typing : undefined;
    if (JSON.stringify(next) !== JSON.stringify(typingRef.current)) typed(next);
  }, [composer, reply]);

  // The chapter shown, and the words on it, follow the page.
  const highlightTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => {
    let frame = 0;
    const observer = new win.MutationObserver((records) => {
      if (!frame)
        frame = win.requestAnimationFrame(() => {
          frame = 0;
          setChapterSlug(chapterArticle(doc)?.getAttribute('data-chapter') ?? undefined);
        });
      const main = doc.querySelector('main');
      const inMain = records.filter((r) => main?.contains(r.target));
      if (inMain.length > 0 && tools.touchesWords(inMain)) {
        clearTimeout(highlightTimer.current);
        highlightTimer.current = setTimeout(() => setPageRevision((n) => n + 1), HIGHLIGHT_DEBOUNCE_MS);
      }
    });
    observer.observe(doc.body, { childList: true, subtree: true, characterData: true });
    return () => {
      observer.disconnect();
      if (frame) win.cancelAnimationFrame(frame);
      clearTimeout(highlightTimer.current);
    };
  }, []);

  // Highlights of the chapter's open threads and the active one, once the next frame is painted.
  useEffect(() => {
    return afterPaint(win, () => {
      const article = chapterArticle(doc);
      if (!article || chapter === undefined) {
        setHighlight('fenn-review', []);
        setHighlight('fenn-review-active', []);
        return;
      }
      const resolve = anchorResolver(tools, article);
      const ranges: Range[] = [];
      let activeRanges: Range[] = [];
      for (const th of chapterThreads) {
        if (th.status === 'resolved' || th.place === 'text-changed') continue;
        const range = resolve(th.anchor)?.range;
        if (!range) continue;
        if (th.id === active) activeRanges = [range];
        else ranges.push(range);
      }
      setHighlight('fenn-review', ranges);
      setHighlight('fenn-review-active', activeRanges);
    });
  }, [threads, active, chapter, pageRevision]);
  useEffect(
    () => () => {
      setHighlight('fenn-review', []);
      setHighlight('fenn-review-active', []);
    },
    [],
  );

  // Selected words in a chapter of the record offer the button that comments on them.
  const hideTimer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => {
    const changed = () => {
      const article = chapterArticle(doc);
      const slug = article?.getAttribute('data-chapter');
      const id = slug ? props.chapterOf(slug) : undefined;
      const rc = record.chapters.find((c) => c.id === id);
      const found =
        article && rc
          ? selectionAnchor(
              tools,
              article,
              rc.sections.map((s) => s.label),
            )
          : null;
      if (found) {
        clearTimeout(hideTimer.current);
        hideTimer.current = undefined;
        const left = Math.min(Math.max(found.rect.left, 8), win.innerWidth - 230);
        setSelection({ anchor: found.anchor, left, top: found.rect.bottom + 10 });
      } else {
        hideTimer.current ??= setTimeout(() => {
          hideTimer.current = undefined;
          setSelection(null);
        }, 500);
      }
    };
    doc.addEventListener('selectionchange', changed);
    return () => {
      doc.removeEventListener('selectionchange', changed);
      clearTimeout(hideTimer.current);
    };
  }, [record]);

  // Picking a block: the page root says so, a click inside a block is taken, Escape stops.
  useEffect(() => {
    const root = doc.documentElement;
    if (!picking) {
      root.removeAttribute('data-review-pick');
      return;
    }
    root.setAttribute('data-review-pick', 'on');
    const click = (e: MouseEvent) => {
      const article = chapterArticle(doc);
      if (!article || !(e.target instanceof win.Node)) return;
      const block = chapterBlocks(article)
        .filter((b) => b.element.contains(e.target as Node))
        .pop();
      if (!block) return;
      e.preventDefault();
      e.stopPropagation();
      setPicking(false);
      if (chapter !== undefined) openComposer(chapter, { block: block.id });
    };
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setPicking(false);
    };
    doc.addEventListener('click', click, true);
    doc.addEventListener('keydown', key);
    return () => {
      doc.removeEventListener('click', click, true);
      doc.removeEventListener('keydown', key);
      root.removeAttribute('data-review-pick');
    };
  }, [picking, chapter]);

  useLayoutEffect(() => {
    if (composer) composerField.current?.focus();
  }, [composer !== null]);
  useLayoutEffect(() => {
    if (reply) replyField.current?.focus();
  }, [reply?.to, reply?.status]);
  useLayoutEffect(() => {
    const id = focusThread.current;
    if (id === undefined) return;
    focusThread.current = undefined;
    doc.querySelector<HTMLElement>(`[data-rv-thread="${CSS.escape(id)}"]`)?.focus();
  });

  const openComposer = (chapterId: string, start?: Anchor) => {
    setComposer({ chapter: chapterId, ...(start ? { start } : {}), choice: choiceOf(start), body: '' });
    if (!docked) setSheetOpen(true);
  };

  const blockLabels = () => {
    const article = chapterArticle(doc);
    return new Map(article ? chapterBlocks(article).map((b) => [b.id, b.label]) : []);
  };
  const labels = useMemo(blockLabels, [chapterSlug, pageRevision, composer !== null]);
  const where = (th: Pick<Thread, 'chapter' | 'anchor'>) =>
    placeText(
      words,
      th.chapter,
      th.anchor,
      record.chapters.find((c) => c.id === th.chapter),
      (id) => labels.get(id),
    );

  const addComment = () => {
    if (!composer || composer.body.trim() === '') return;
    const taken = new Set(threads.map((th) => th.id));
    const id = newCommentId(taken, random);
    const anchor = composer.chapter === BOOK_CHAPTER ? undefined : composedAnchor(composer.choice, composer.start);
    typingRef.current = undefined;
    const { typing: _t, ...rest } = draftRef.current;
    change({
      ...rest,
      comments: [
        ...rest.comments,
        {
          id,
          chapter: composer.chapter,
          ...(anchor ? { anchor } : {}),
          at: localTime(now()),
          body: composer.body.trim(),
          saved: false,
        },
      ],
    });
    setComposer(null);
    setActive(id);
    focusOn(id);
    say(t('added'));
  };

  const sendReply = () => {
    if (!reply || !replyReady(reply.status, reply.body)) return;
    const body = reply.body.trim();
    typingRef.current = undefined;
    const { typing: _t, ...rest } = draftRef.current;
    change({
      ...rest,
      replies: [
        ...rest.replies,
        {
          to: reply.to,
          at: localTime(now()),
          ...(body ? { body } : {}),
          ...(reply.status ? { status: reply.status } : {}),
          saved: false,
        },
      ],
    });
    focusOn(reply.to);
    setReply(null);
    say(
      reply.status === 'resolved'
        ? t('resolvedDone', { id: reply.to })
        : reply.status === 'reopened'
          ? t('reopenedDone', { id: reply.to })
          : t('replied'),
    );
  };

  const resolveNow = (th: Thread) => {
    const { typing: _t, ...rest } = draftRef.current;
    change({
      ...rest,
      replies: [...rest.replies, { to: th.id, at: localTime(now()), status: 'resolved', saved: false }],
    });
    focusOn(th.id);
    say(t('resolvedDone', { id: th.id }));
  };

  const removeComment = (th: Thread) => {
    const d = draftRef.current;
    change({
      ...d,
      comments: d.comments.filter((c) => c !== th.own),
      replies: d.replies.filter((r) => r.to !== th.id),
    });
    if (active === th.id) setActive(undefined);
    say(t('removed'));
  };
  const removeReply = (own: NonNullable<Thread['replies'][number]['own']>, thread: string) => {
    const d = draftRef.current;
    change({ ...d, replies: d.replies.filter((r) => r !== own) });
    focusOn(thread);
    say(t('removed'));
  };

  const showPlace = (th: Thread) => {
    setActive(th.id);
    const article = chapterArticle(doc);
    if (!article || th.chapter !== chapter) return;
    const found = anchorResolver(tools, article)(th.anchor);
    const target = found?.range?.startContainer.parentElement ?? found?.element;
    if (target) bringIntoView(target, 'center');
  };

  const setName = (name: string) => {
    const trimmed = name.trim();
    if (trimmed === '') return;
    writeSettings(storage, profile, { ...readSettings(storage, profile), reviewer: trimmed });
    setChangingName(false);
    setNameField('');
  };

  const save = async () => {
    const d = draftRef.current;
    if (!hasItems(d)) return say(t('nothingToSave'));
    try {
      const out = reviewFileOf(record, d, reviewer, localTime(now()));
      const bytes = new TextEncoder().encode(out.text);
      if (props.host?.saveFile) {
        const box = saveButton.current?.getBoundingClientRect();
        const rect = box ? { x: box.x, y: box.y, width: box.width, height: box.height } : undefined;
        if (!(await props.host.saveFile(out.name, REVIEWER_MIME, bytes, rect, saveLabels(words, REVIEWER_MIME))))
          return;
        say(t('saved', { name: out.name }));
      } else {
        downloadBlob(doc, out.name, new Blob([bytes], { type: 'application/json' }));
        say(t('downloading', { name: out.name }));
      }
      change(markedSaved(draftRef.current));
    } catch (error) {
      console.error('Fennwold: the review could not be saved', error);
      const reason = errorReason(error);
      say(reason ? t('notSaved', { reason }) : t('notSavedPlain'));
    }
  };

  const onSelectionButton = () => {
    if (!selection || chapter === undefined) return;
    openComposer(chapter, selection.anchor);
    setSelection(null);
    const clear = () => {
      const sel = doc.getSelection();
      const article = chapterArticle(doc);
      if (sel && sel.rangeCount > 0 && article?.contains(sel.getRangeAt(0).commonAncestorContainer))
        sel.removeAllRanges();
    };
    clear();
    setTimeout(clear, 0);
    win.requestAnimationFrame(() => win.requestAnimationFrame(clear));
  };

  // The build day in the language's long form needs the engine's date data, whose first load
  // cost tens of milliseconds of the panel's first frame: it is written once that frame is painted,
  // the line keeping its place meanwhile.
  const [builtDay, setBuiltDay] = useState<string | undefined>(undefined);
  useEffect(() => afterPaint(win, () => setBuiltDay(dayText(record.built, words.language))), [record, words]);

  const count = unsavedCount(draft);
  const header = (
    <header class="fenn-rv-head">
      <p class="fenn-rv-copy">{t('copy')}</p>
      <h2 class="fenn-rv-title">{record.book.title}</h2>
      <p class="fenn-rv-built" style={builtDay === undefined ? { visibility: 'hidden' } : undefined}>
        {[
          t('built', { day: builtDay ?? record.built }),
          record.source?.commit !== undefined
            ? t('commit', { commit: record.source.commit.slice(0, 7) })
            : record.source
              ? undefined
              : t('notVersioned'),
          record.source?.uncommitted ? t('uncommitted') : undefined,
        ]
          .filter(Boolean)
          .join(', ')}
      </p>
    </header>
  );

  const nameForm = () => {
    const known = people.length > 0;
    const fieldLabel = known ? t('otherName') : t('nameAsk');
    return (
      <form
        class="fenn-rv-name"
        data-rv-name=""
        onSubmit={(e) => {
          e.preventDefault();
          setName(nameField);
        }}
      >
        {known && (
          <div role="group" aria-labelledby="fenn-rv-known" class="fenn-rv-known">
            <p id="fenn-rv-known" class="fenn-rv-label">
              {t('knownNames')}
            </p>
            <div class="fenn-rv-chips">
              {people.map((name) => (
                <button
                  type="button"
                  class="fenn-rv-chip"
                  aria-pressed={name === reviewer}
                  onClick={() => setName(name)}
                >
                  {name}
                </button>
              ))}
            </div>
            <p class="fenn-rv-hint">{t('knownWhy')}</p>
          </div>
        )}
        <label class="fenn-rv-label" for="fenn-rv-name-field">
          {fieldLabel}
        </label>
        <input
          id="fenn-rv-name-field"
          type="text"
          autocomplete="name"
          maxLength={120}
          value={nameField}
          onInput={(e) => setNameField((e.currentTarget as HTMLInputElement).value)}
        />
        <p class="fenn-rv-hint">{t('nameWhy')}</p>
        <div class="fenn-rv-row">
          <button type="submit" class="fenn-rv-primary" disabled={nameField.trim() === ''}>
            {t('nameSave')}
          </button>
          {changingName && (
            <button type="button" onClick={() => setChangingName(false)}>
              {t('cancel')}
            </button>
          )}
        </div>
      </form>
    );
  };

  const composerView = (c: Composer) => {
    const article = chapterArticle(doc);
    const blocks = c.chapter !== BOOK_CHAPTER && article ? chapterBlocks(article) : [];
    const rc = record.chapters.find((ch) => ch.id === c.chapter);
    return (
      <form
        class="fenn-rv-composer"
        aria-labelledby="fenn-rv-composer-title"
        onSubmit={(e) => {
          e.preventDefault();
          addComment();
        }}
        onKeyDown={(e) => {
          if (e.key === 'Escape') {
            e.stopPropagation();
            setComposer(null);
          }
        }}
      >
        <h3 id="fenn-rv-composer-title" class="fenn-rv-subhead">
          {t('newComment')}
        </h3>
        {c.chapter === BOOK_CHAPTER ? (
          <p class="fenn-rv-where">{t('wholeBook')}</p>
        ) : (
          <>
            <label class="fenn-rv-label" for="fenn-rv-pinned">
              {t('pinned')}
            </label>
            <select
              id="fenn-rv-pinned"
              value={c.choice}
              onChange={(e) => setComposer({ ...c, choice: (e.currentTarget as HTMLSelectElement).value })}
            >
              <option value="">{c.start?.quote !== undefined ? t('words') : t('wholeChapter')}</option>
              {(rc?.sections ?? []).map((s) => (
                <option value={`section:${s.label}`}>{t('section', { title: s.title.trim() || s.label })}</option>
              ))}
              {blocks.map((b) => (
                <option value={`block:${b.id}`}>{t('block', { label: b.label, id: b.id })}</option>
              ))}
            </select>
          </>
        )}
        {c.start?.quote !== undefined && (
          <blockquote class="fenn-rv-quote" data-rv-quote="">
            {c.start.quote}
          </blockquote>
        )}
        <label class="fenn-rv-label" for="fenn-rv-body">
          {t('comment')}
        </label>
        <textarea
          id="fenn-rv-body"
          ref={composerField}
          rows={4}
          value={c.body}
          onInput={(e) => setComposer({ ...c, body: (e.currentTarget as HTMLTextAreaElement).value })}
        />
        <div class="fenn-rv-row">
          <button type="submit" class="fenn-rv-primary" disabled={c.body.trim() === ''}>
            {t('add')}
          </button>
          <button type="button" onClick={() => setComposer(null)}>
            {t('cancel')}
          </button>
        </div>
      </form>
    );
  };

  const threadView = (th: Thread) => {
    const actions = statusActions(th, reviewer);
    const replying = reply?.to === th.id;
    const placeWords = where(th);
    return (
      <li
        class={`fenn-rv-thread${th.id === active ? ' fenn-rv-active' : ''}${th.own ? ' fenn-rv-own' : ''}`}
        data-rv-thread={th.id}
        data-status={th.status}
        data-place={th.place}
        {...(th.own ? { 'data-local': 'true' } : {})}
        tabIndex={-1}
      >
        <div class="fenn-rv-thread-top">
          <span class={`fenn-rv-chip-status fenn-rv-status-${th.status}`}>{t(`status_${th.status}`)}</span>
          <button
            type="button"
            class="fenn-rv-place"
            aria-label={t('showPlace', { id: th.id, where: placeWords })}
            onClick={() => showPlace(th)}
          >
            {placeWords}
          </button>
          {th.place === 'text-changed' && <span class="fenn-rv-flag">{t('textChanged')}</span>}
          {th.place === 'orphaned' && <span class="fenn-rv-flag">{t('placeGone')}</span>}
        </div>
        {th.anchor?.quote !== undefined && (
          <blockquote class={`fenn-rv-quote${th.place === 'text-changed' ? ' fenn-rv-struck' : ''}`}>
            {th.anchor.quote}
          </blockquote>
        )}
        <p class="fenn-rv-body">{th.body}</p>
        <p class="fenn-rv-meta">
          {th.by}, {th.at.replace('T', ' ')} · {th.id}
        </p>
        {th.own && (
          <p class="fenn-rv-meta">
            {th.own.saved ? t('inFile') : t('yours')}{' '}
            <button type="button" class="fenn-rv-link" onClick={() => removeComment(th)}>
              {t('remove')}
            </button>
          </p>
        )}
        {th.replies.length > 0 && (
          <ol class="fenn-rv-replies">
            {th.replies.map((r) => (
              <li class="fenn-rv-reply">
                {r.body !== undefined && <p class="fenn-rv-body">{r.body}</p>}
                <p class="fenn-rv-meta">
                  {r.by}, {r.at.replace('T', ' ')}
                  {r.status ? ` · ${t(`status_${r.status}`)}` : ''}
                  {r.commit ? ` · ${r.commit}` : ''}
                </p>
                {r.own && (
                  <p class="fenn-rv-meta">
                    {r.own.saved ? t('inFile') : t('yours')}{' '}
                    <button type="button" class="fenn-rv-link" onClick={() => removeReply(r.own!, th.id)}>
                      {t('remove')}
                    </button>
                  </p>
                )}
              </li>
            ))}
          </ol>
        )}
        {reviewer !== '' && replying && reply && (
          <form
            class="fenn-rv-reply-form"
            onSubmit={(e) => {
              e.preventDefault();
              sendReply();
            }}
            onKeyDown={(e) => {
              if (e.key === 'Escape') {
                e.stopPropagation();
                setReply(null);
              }
            }}
          >
            <label class="fenn-rv-label" for={`fenn-rv-reply-${th.id}`}>
              {reply.status === 'reopened' ? t('reopenLabel') : t('replyLabel')}
            </label>
            <textarea
              id={`fenn-rv-reply-${th.id}`}
              rows={3}
              value={reply.body}
              ref={replyField}
              onInput={(e) => setReply({ ...reply, body: (e.currentTarget as HTMLTextAreaElement).value })}
            />
            <div class="fenn-rv-row">
              <button type="submit" class="fenn-rv-primary" disabled={!replyReady(reply.status, reply.body)}>
                {reply.status === 'reopened' ? t('reopen') : t('send')}
              </button>
              <button type="button" onClick={() => setReply(null)}>
                {t('cancel')}
              </button>
            </div>
          </form>
        )}
        {reviewer !== '' && !replying && (
          <div class="fenn-rv-row">
            <button type="button" onClick={() => setReply({ to: th.id, body: '' })}>
              {t('reply')}
            </button>
            {actions.includes('resolved') && (
              <button type="button" onClick={() => resolveNow(th)}>
                {t('resolve')}
              </button>
            )}
            {actions.includes('reopened') && (
              <button type="button" onClick={() => setReply({ to: th.id, status: 'reopened', body: '' })}>
                {t('reopen')}
              </button>
            )}
          </div>
        )}
      </li>
    );
  };

  const named = reviewer !== '' && !changingName;
  return (
    <>
      {!docked && !sheetOpen && (
        <button
          type="button"
          class="fenn-rv-toggle"
          aria-expanded="false"
          aria-controls="fenn-rv-panel"
          onClick={() => setSheetOpen(true)}
        >
          {chapterThreads.length > 0 ? t('openCount', { n: chapterThreads.length }) : t('open')}
        </button>
      )}
      <aside
        id="fenn-rv-panel"
        class={docked ? 'fenn-rv-docked' : 'fenn-rv-sheet'}
        aria-label={t('region')}
        hidden={!shown}
        onKeyDown={(e) => {
          if (e.key === 'Escape' && !docked && !e.defaultPrevented) setSheetOpen(false);
        }}
      >
        {!docked && (
          <button type="button" class="fenn-rv-close" aria-label={t('close')} onClick={() => setSheetOpen(false)}>
            ×
          </button>
        )}
        {header}
        <p class="fenn-rv-notice" role="status" aria-live="polite">
          {notice}
        </p>
        {named ? (
          <div class="fenn-rv-who">
            <p>
              {t('as', { name: reviewer })}{' '}
              <button
                type="button"
                class="fenn-rv-link"
                onClick={() => {
                  setChangingName(true);
                  setNameField(people.includes(reviewer) ? '' : reviewer);
                }}
              >
                {t('changeName')}
              </button>
            </p>
            {recordChapter ? (
              <>
                <div class="fenn-rv-row">
                  <button type="button" onClick={() => openComposer(recordChapter.id)}>
                    {t('onChapter')}
                  </button>
                  <button type="button" aria-pressed={picking} onClick={() => setPicking(!picking)}>
                    {t('onBlock')}
                  </button>
                </div>
                {picking ? (
                  <p class="fenn-rv-hint">{t('pickHint')}</p>
                ) : (
                  !composer && <p class="fenn-rv-hint">{t('selectHint')}</p>
                )}
              </>
            ) : (
              <p class="fenn-rv-hint">{t('noChapter')}</p>
            )}
          </div>
        ) : (
          nameForm()
        )}
        {named && composer && composerView(composer)}
        {recordChapter && (
          <section class="fenn-rv-section" aria-labelledby="fenn-rv-chapter-head">
            <h3 id="fenn-rv-chapter-head" class="fenn-rv-subhead">
              {t('chapterHeading', { title: recordChapter.title })}
            </h3>
            {chapterThreads.length > 0 ? (
              <ol class="fenn-rv-threads">{chapterThreads.slice(0, drawnCount).map(threadView)}</ol>
            ) : (
              <p class="fenn-rv-hint">{t('none')}</p>
            )}
          </section>
        )}
        <section class="fenn-rv-section" aria-labelledby="fenn-rv-book-head">
          <h3 id="fenn-rv-book-head" class="fenn-rv-subhead">
            {t('bookHeading')}
          </h3>
          {bookThreads.length > 0 && <ol class="fenn-rv-threads">{bookThreads.map(threadView)}</ol>}
          {named && (
            <button type="button" onClick={() => openComposer(BOOK_CHAPTER)}>
              {t('onBook')}
            </button>
          )}
        </section>
        {reviewer !== '' && (
          <footer class="fenn-rv-foot">
            <button type="button" ref={saveButton} class="fenn-rv-primary" onClick={() => void save()}>
              {count > 0 ? t('save', { n: count }) : t('saveNone')}
            </button>
            <p class="fenn-rv-hint">{t('saveWhy')}</p>
          </footer>
        )}
      </aside>
      {selection && named && recordChapter && (
        <button
          type="button"
          class="fenn-rv-float"
          style={{ left: `${selection.left}px`, top: `${selection.top}px` }}
          onMouseDown={(e) => e.preventDefault()}
          onClick={onSelectionButton}
        >
          {t('onSelection')}
        </button>
      )}
    </>
  );
}
