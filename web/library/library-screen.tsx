// The library screen: the learner's shelf as a grid of covers with a bar under
// each, the panel of the selected book (a full-screen sheet in a narrow window),
// and the notes, question and refusal an arriving book leaves.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useWords } from '../i18n/context';
import type { Refusal } from '../reader/package/open';
import type { StoreOpener, StoreState } from '../records/opener';
import type { ProgressSummary } from '../records/progress';
import type { ProgressCache } from '../records/progress-cache';
import type { BookContent } from '../records/progress-index';
import { RefusalView } from '../shell/banners';
import { placeOf } from '../shell/places-store';
import { SettingsDialog } from '../shell/settings-dialog';
import { pageStorage } from '../shell/use-settings';
import { useAnnouncer } from '../shell/announcer';
import { markPaintedOnce, SHELF_PAINTED, SHELF_SHOWN } from '../shell/paint-mark';
import { type Note, unreadNote } from './arrival-texts';
import { BookPanel, type BeforeBlock, type PdfAction } from './book-panel';
import { CardCover } from './card-cover';
import { type Card, CardShelf } from './cards';
import { type LibraryEntry, shelfEntryId, type Standing, standingOf } from './entry';
import { entryStatus, type PanelStore, panelSentence, spokenLine, visibleLine } from './entry-texts';
import { beforeLine, previousInSeries, seriesOrder, summaryProgress } from './series';
import type { FirstListing } from './first-listing';
import type { ShelfBackend, ShelfItem } from './shelf';

/** The question of an arrival with its two answers. */
export interface LibraryQuestion {
  kind: string;
  heading: string;
  text: string;
  keep: string;
  take: string;
  onTake: () => void;
  onKeep: () => void;
}

/** What an arrival or a way back asks the library screen to show: a selection, focus, words, a refusal or a question. */
export interface LibraryRequest {
  select?: { id: string } | { bookId: string; embedded: boolean };
  focus?: 'title' | 'selected' | 'question';
  announce?: Note;
  refusal?: Refusal;
  question?: LibraryQuestion;
  note?: Note | Note[];
}

/** What the library screen is given by the app root. */
export interface LibraryScreenProps extends LibraryRequest {
  shelf: ShelfBackend;
  cards?: CardShelf;
  embedded?: { card: Card; label: string };
  state?: StoreOpener;
  now?: () => number;
  back?: { title: string; go: () => void };
  busy?: string;
  place: string;
  restart: string;
  revision?: number;
  /** The shelf's listing asked for before the screen mounted (the page's start), used instead of listing again. */
  listing?: FirstListing;
  profile?: string;
  storage?: Storage;
  onAdd: () => void;
  onOpen: (entry: LibraryEntry, reason: 'continue' | 'review') => void;
  onPdf: (entry: LibraryEntry, action: PdfAction) => Promise<{ ok: boolean; message?: string } | undefined | void>;
  onRemove: (entry: LibraryEntry) => Promise<void>;
  onHelp?: () => void;
  /** Called once the shelf with its cards is on screen (work the shelf does not need waits for it). */
  onPainted?: () => void;
  /** The profile's saved replays, through which the cards' progress summaries load; without it each is replayed from its rows. */
  progressCache?: () => Promise<ProgressCache>;
  /** The media query list of the narrow layout (tests give their own). */
  narrowQuery?: MediaQueryList;
  win?: Window;
}

/** The history state key of an open sheet. */
export const SHEET_KEY = 'fennwoldLibrarySheet';
/** How long opening a book from the sheet waits for the history step back. */
export const SHEET_LEAVE_MS = 400;

const pageCards = new CardShelf();
const remembered = new Map<string, LibraryEntry[]>();
const summaries = new Map<string, { card: Card; summary: ProgressSummary }>();

/** A shelf item's entry, with its card when there is one. */
function entryOf(item: ShelfItem, card: Card | undefined): LibraryEntry {
  return { id: shelfEntryId(item), kind: 'shelf', name: item.name, item, ...(card ? { card } : {}) };
}

/** The grid's next index for a key, or nothing when the key does not move. */
export function gridMove(key: string, index: number, count: number, columns: number): number | undefined {
  const last = count - 1;
  const cols = Math.max(1, columns);
  switch (key) {
    case 'ArrowRight':
      return Math.min(last, index + 1);
    case 'ArrowLeft':
      return Math.max(0, index - 1);
    case 'ArrowDown': {
      if (index + cols <= last) return index + cols;
      const row = Math.floor(index / cols);
      const lastRow = Math.floor(last / cols);
      return row < lastRow ? last : index;
    }
    case 'ArrowUp':
      return index - cols >= 0 ? index - cols : index;
    case 'Home':
      return 0;
    case 'End':
      return last;
    default:
      return undefined;
  }
}

function columnsOf(list: HTMLElement | null): number {
  const options = list ? [...list.querySelectorAll<HTMLElement>('[role="option"]')] : [];
  if (options.length === 0) return 1;
  const top = options[0].offsetTop;
  const n = options.filter((o) => o.offsetTop === top).length;
  return Math.max(1, n);
}

function useNarrow(query: MediaQueryList | undefined): boolean {
  const [narrow, setNarrow] = useState(query?.matches ?? false);
  useEffect(() => {
    if (!query) return;
    const change = () => setNarrow(query.matches);
    change();
    query.addEventListener('change', change);
    return () => query.removeEventListener('change', change);
  }, [query]);
  return narrow;
}

const defaultNarrow = (): MediaQueryList | undefined =>
  typeof matchMedia === 'function' ? matchMedia('(max-width: 52rem)') : undefined;

/** The library screen of the reader window. */
export function LibraryScreen(props: LibraryScreenProps) {
  const {
    shelf,
    cards = pageCards,
    embedded,
    state,
    now = Date.now,
    place,
    restart,
    storage = pageStorage(),
    profile = 'default',
    win = window,
  } = props;
  const words = useWords();
  const embeddedEntry = useMemo<LibraryEntry | undefined>(
    () => (embedded ? { id: 'embedded', kind: 'embedded', name: embedded.card.title, card: embedded.card } : undefined),
    [embedded],
  );
  // A listing asked for before the screen mounted is used once, by the first listing below.
  const given = useRef(props.listing);
  const [entries, setEntries] = useState<LibraryEntry[]>(() => [
    ...(embeddedEntry ? [embeddedEntry] : []),
    ...(remembered.get(shelf.id) ?? []),
  ]);
  const [loaded, setLoaded] = useState(remembered.has(shelf.id));
  const [fresh, setFresh] = useState(false);
  const [listError, setListError] = useState<Note | undefined>(undefined);
  const [storeState, setStoreState] = useState<StoreState | undefined>(undefined);
  const [summaryOf, setSummaryOf] = useState<Record<string, ProgressSummary>>({});
  const [questions, setQuestions] = useState<Record<string, number>>({});
  const [selected, setSelected] = useState<string | undefined>(undefined);
  const [wanted, setWanted] = useState(props.select);
  const [changedByLearner, setChangedByLearner] = useState(false);
  const [sheet, setSheet] = useState<string | undefined>(undefined);
  const [said, announce] = useAnnouncer();
  const narrowQuery = useMemo(() => props.narrowQuery ?? defaultNarrow(), [props.narrowQuery]);
  const narrow = useNarrow(narrowQuery);
  const titleRef = useRef<HTMLHeadingElement>(null);
  const questionRef = useRef<HTMLHeadingElement>(null);
  const listRef = useRef<HTMLUListElement>(null);
  const sheetTitle = useRef<HTMLHeadingElement>(null);
  const scrollBefore = useRef(0);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  useEffect(() => {
    document.title = words.t('library.windowTitle');
  }, [words]);

  // Listing: the remembered entries at once, then the shelf's, then each card as it loads. It
  // starts as the screen commits rather than a frame later, since the shelf waits on it.
  useLayoutEffect(() => {
    let live = true;
    const first = given.current;
    given.current = undefined;
    setFresh(false);
    (async () => {
      let items;
      try {
        items = await (first?.items ?? shelf.list());
      } catch (error) {
        console.warn('Fennwold: could not read the library', error);
        if (!live) return;
        setEntries(embeddedEntry ? [embeddedEntry] : []);
        setListError(unreadNote(shelf, error, place, restart, words));
        setLoaded(true);
        setFresh(true);
        return;
      }
      if (!live) return;
      setListError(undefined);
      // Cards this page has read already (the start's listing looked them all up) come at once.
      const before = new Map((remembered.get(shelf.id) ?? []).map((e) => [e.id, e]));
      let list: LibraryEntry[] = items.map((item) => {
        const old = before.get(shelfEntryId(item));
        const same = old?.item?.key === item.key && old.item.addedAt === item.addedAt;
        return entryOf(item, cards.known(shelf, item) ?? (same ? old.card : undefined));
      });
      const show = () => setEntries([...(embeddedEntry ? [embeddedEntry] : []), ...list]);
      show();
      setLoaded(true);
      setFresh(true);
      // The cached cards are looked up all at once; a card that must be built from its book
      // is built one at a time below.
      await Promise.all(items.map((item) => cards.hasCard(shelf, item)));
      for (const item of items) {
        if (list.some((e) => e.item === item && e.card && e.card === cards.known(shelf, item))) continue;
        const outcome = await cards.loadCard(shelf, item, undefined, words);
        if (!live || !alive.current) return;
        const id = shelfEntryId(item);
        list = list.map((e) => (e.id === id ? { id, kind: 'shelf', name: e.name, item, ...outcome } : e));
        show();
      }
      remembered.set(shelf.id, list);
      // Housekeeping after the cards: its write would hold up their reads.
      void cards.pruneCards(shelf, items);
    })();
    return () => {
      live = false;
    };
  }, [shelf, embeddedEntry, props.revision]);

  // The learner store's broadcasts.
  useEffect(() => (state ? state.subscribe(setStoreState) : undefined), [state]);
  const panelStore: PanelStore = !storeState ? 'pending' : storeState.kind === 'busy' ? 'busy' : 'open';

  // Progress summaries: once per card for each broadcast of an open store.
  const cardsKey = entries.map((e) => `${e.id}:${e.card ? 1 : 0}`).join(',');
  useEffect(() => {
    const cached: Record<string, ProgressSummary> = {};
    for (const e of entries) {
      const hit = summaries.get(e.id);
      if (e.card && hit && hit.card === e.card) cached[e.id] = hit.summary;
    }
    setSummaryOf(cached);
    if (storeState?.kind !== 'open') return;
    const store = storeState.store;
    let live = true;
    // The progress model and its scheduler load apart from the shelf: the summaries come after it.
    // With the profile's saved replays, a book is summed up as the reader opens it, not replayed
    // row by row for every card.
    const viaCache = props.progressCache;
    const summarise: Promise<(book: BookContent) => Promise<ProgressSummary>> = viaCache
      ? Promise.all([viaCache(), import('../records/progress-summary-cached')]).then(
          ([cache, { loadCachedProgressSummary }]) =>
            (book) =>
              loadCachedProgressSummary(cache, store, book, now()),
        )
      : import('../records/progress').then(
          ({ loadProgressSummary }) =>
            (book) =>
              loadProgressSummary(store, book, now()),
        );
    for (const e of entries) {
      const card = e.card;
      if (!card) continue;
      summarise
        .then((sum) => sum({ bookId: card.bookId, graph: card.graph as never, chapters: card.chapters }))
        .then((summary) => {
          if (!live || !alive.current) return;
          summaries.set(e.id, { card, summary });
          setSummaryOf((s) => ({ ...s, [e.id]: summary }));
        })
        .catch(() => console.warn(`Fennwold: could not sum up the progress in ${card.title}`));
    }
    const ids = [...new Set(entries.flatMap((e) => (e.card ? [e.card.bookId] : [])))];
    Promise.all(
      ids.map(async (id) => {
        try {
          const marks = await store.listMarks(id);
          return [id, marks.filter((m) => m.kind === 'question' && m.resolvedAt === undefined).length] as const;
        } catch {
          return [id, 0] as const;
        }
      }),
    ).then((counts) => {
      if (live && alive.current) setQuestions(Object.fromEntries(counts));
    });
    return () => {
      live = false;
    };
  }, [storeState, cardsKey]);

  const allLoaded = fresh && entries.every((e) => e.kind === 'embedded' || e.card || e.problem !== undefined);
  const ordered = useMemo(() => seriesOrder(entries), [entries]);
  const standings = useMemo(() => {
    const out = new Map<string, Standing>();
    for (const e of ordered) {
      const card = e.card;
      let placeRecord;
      if (card) {
        const alone = !ordered.some(
          (o) => o !== e && o.card?.bookId === card.bookId && o.card.language !== card.language,
        );
        placeRecord = placeOf(storage, card.bookId, card.language, allLoaded && alone);
      }
      out.set(e.id, standingOf(placeRecord, summaryOf[e.id]));
    }
    return out;
  }, [ordered, summaryOf, allLoaded, storage]);

  // Selection: a wanted one waits for the entries, else the first. Chosen as the entries commit,
  // so the panel comes in the same frame as the shelf.
  useLayoutEffect(() => {
    if (wanted) {
      const found =
        'id' in wanted
          ? ordered.find((e) => e.id === wanted.id)
          : ordered.find((e) => e.card?.bookId === wanted.bookId && (e.kind === 'embedded') === wanted.embedded);
      if (found) {
        setSelected(found.id);
        setWanted(undefined);
        return;
      }
      const waiting =
        !fresh || ('bookId' in wanted && ordered.some((e) => e.kind === 'shelf' && !e.card && e.problem === undefined));
      if (!waiting) setWanted(undefined);
    }
    if (!selected || !ordered.some((e) => e.id === selected)) setSelected(ordered[0]?.id);
  }, [ordered, wanted, fresh, allLoaded, selected]);

  useEffect(() => {
    if (loaded) markPaintedOnce(SHELF_SHOWN);
  }, [loaded]);
  useEffect(() => {
    if (allLoaded) markPaintedOnce(SHELF_PAINTED, props.onPainted);
  }, [allLoaded]);

  const current = ordered.find((e) => e.id === selected);
  const currentStanding = current ? (standings.get(current.id) ?? { started: false }) : undefined;

  const before = useMemo<BeforeBlock | undefined>(() => {
    const card = current?.card;
    if (!card?.series?.after) return undefined;
    const prev = previousInSeries(ordered, card);
    const prevSummary = prev ? summaryOf[prev.id] : undefined;
    const line = beforeLine(words, card.series, prev?.card, prevSummary && summaryProgress(prevSummary));
    return line && { ...line, entry: prev?.card ? prev : undefined };
  }, [current, ordered, summaryOf, words]);

  // Announcements: the root's, the selection's once the learner moved it.
  useEffect(() => {
    if (props.announce) announce(words.t(props.announce.key, props.announce.params));
  }, [props.announce]);
  const sentence = current && currentStanding ? panelSentence(current, currentStanding, panelStore, words) : '';
  useEffect(() => {
    if (changedByLearner && sentence) announce(sentence);
  }, [sentence, changedByLearner]);

  // Focus on arrival.
  const focused = useRef(false);
  useEffect(() => {
    if (focused.current) return;
    if (props.focus === 'title') {
      titleRef.current?.focus();
      focused.current = true;
    } else if (props.focus === 'question') {
      questionRef.current?.focus();
      focused.current = true;
    } else if (props.focus === 'selected' && selected && !wanted) {
      listRef.current?.querySelector<HTMLElement>(`[data-entry="${CSS.escape(selected)}"]`)?.focus();
      focused.current = true;
    }
  }, [props.focus, selected, wanted]);

  // The narrow layout's sheet, with its own history entry.
  const openSheet = (id: string) => {
    scrollBefore.current = win.scrollY;
    setSelected(id);
    setChangedByLearner(true);
    setSheet(id);
    const st = (win.history.state ?? {}) as Record<string, unknown>;
    if (st[SHEET_KEY] === undefined) win.history.pushState({ ...st, [SHEET_KEY]: id }, '');
  };
  const closeSheet = () => {
    if (((win.history.state ?? {}) as Record<string, unknown>)[SHEET_KEY] !== undefined) win.history.back();
    else setSheet(undefined);
  };
  useEffect(() => {
    const pop = () => {
      if (((win.history.state ?? {}) as Record<string, unknown>)[SHEET_KEY] === undefined) setSheet(undefined);
    };
    win.addEventListener('popstate', pop);
    return () => win.removeEventListener('popstate', pop);
  }, [win]);
  useEffect(() => {
    if (!narrow && sheet !== undefined) closeSheet();
  }, [narrow]);
  const sheetWasOpen = useRef(false);
  useEffect(() => {
    if (sheet !== undefined) {
      win.scrollTo?.(0, 0);
      sheetTitle.current?.focus();
    } else if (sheetWasOpen.current) {
      win.scrollTo?.(0, scrollBefore.current);
      listRef.current
        ?.querySelector<HTMLElement>(`[data-entry="${CSS.escape(selected ?? '')}"]`)
        ?.focus({ preventScroll: true });
    }
    sheetWasOpen.current = sheet !== undefined;
  }, [sheet]);
  useEffect(() => {
    if (sheet === undefined) return;
    const key = (e: KeyboardEvent) => {
      if (e.key === 'Escape' && !e.defaultPrevented) {
        e.preventDefault();
        closeSheet();
      }
    };
    win.addEventListener('keydown', key);
    return () => win.removeEventListener('keydown', key);
  }, [sheet]);

  const open = (entry: LibraryEntry, reason: 'continue' | 'review') => {
    const inSheet = ((win.history.state ?? {}) as Record<string, unknown>)[SHEET_KEY] !== undefined;
    if (!inSheet) return props.onOpen(entry, reason);
    let done = false;
    const go = () => {
      if (done) return;
      done = true;
      win.removeEventListener('popstate', go);
      props.onOpen(entry, reason);
    };
    win.addEventListener('popstate', go);
    setTimeout(go, SHEET_LEAVE_MS);
    win.history.back();
  };

  const remove = async (entry: LibraryEntry) => {
    await props.onRemove(entry);
    if (!alive.current) return;
    announce(words.t('library.removed', { title: entry.card?.title ?? entry.name }));
    setSelected(undefined);
    if (sheet !== undefined) closeSheet();
    scrollBefore.current = 0;
    remembered.set(
      shelf.id,
      (remembered.get(shelf.id) ?? []).filter((e) => e.id !== entry.id),
    );
    setEntries((list) => list.filter((e) => e.id !== entry.id));
    titleRef.current?.focus();
  };

  const choose = (index: number, focus: boolean) => {
    const entry = ordered[index];
    if (!entry) return;
    setSelected(entry.id);
    setChangedByLearner(true);
    if (focus) listRef.current?.querySelectorAll<HTMLElement>('[role="option"]')[index]?.focus();
  };

  const onGridKey = (e: KeyboardEvent) => {
    const index = ordered.findIndex((x) => x.id === selected);
    if (index < 0) return;
    if (e.key === 'Enter') {
      if (ordered[index].card) {
        e.preventDefault();
        open(ordered[index], 'continue');
      }
      return;
    }
    if (e.key === ' ' && narrow) {
      e.preventDefault();
      openSheet(ordered[index].id);
      return;
    }
    const next = gridMove(e.key, index, ordered.length, columnsOf(listRef.current));
    if (next === undefined) return;
    e.preventDefault();
    choose(next, true);
  };

  const notes = props.note === undefined ? [] : Array.isArray(props.note) ? props.note : [props.note];
  const panelProps = current &&
    currentStanding && {
      entry: current,
      standing: currentStanding,
      before,
      store: panelStore,
      openQuestions: current.card ? (questions[current.card.bookId] ?? 0) : 0,
      embeddedLabel: embedded?.label,
      place,
      onOpen: open,
      onPdf: props.onPdf,
      onRemove: remove,
      announce,
    };

  const statusLine = (
    <p class="fenn-visually-hidden" role="status" data-library-said={props.busy ?? said}>
      {props.busy ?? said}
    </p>
  );

  if (sheet !== undefined && current && panelProps) {
    return (
      <div class="lib" data-library="" data-library-sheet={sheet}>
        <header class="lib-bar">
          <button type="button" class="lib-quiet" data-action="back-to-shelf" onClick={closeSheet}>
            ‹ {words.t('app.library')}
          </button>
        </header>
        <main class="lib-sheet" id="main">
          <BookPanel {...panelProps} sheet titleRef={sheetTitle} />
        </main>
        {statusLine}
      </div>
    );
  }

  const shelfCount = ordered.filter((e) => e.kind === 'shelf').length;
  const empty = loaded && ordered.length === 0;
  const addButton = (
    <button type="button" class="lib-add" disabled={props.busy !== undefined} onClick={props.onAdd}>
      <span aria-hidden="true">+</span> {words.t('library.add')}
    </button>
  );
  return (
    <div class="lib" data-library="" {...(loaded ? { 'data-library-count': String(ordered.length) } : {})}>
      <header class="lib-bar">
        <h1 class="lib-title" tabIndex={-1} ref={titleRef}>
          {words.t('library.title')}
        </h1>
        <div class="lib-bar-actions">
          {props.onHelp ? (
            <button type="button" onClick={props.onHelp}>
              {words.t('library.help')}
            </button>
          ) : (
            <a class="lib-link-button" href="?help">
              {words.t('library.help')}
            </a>
          )}
          <SettingsDialog profile={profile} storage={storage} class="lib-settings-button" />
          {!empty && addButton}
        </div>
      </header>
      <main class={`lib-main${narrow || empty ? ' lib-main--single' : ''}`} id="main">
        <div class="lib-notes">
          {props.question && (
            <section class="lib-question" data-question={props.question.kind}>
              <h2 tabIndex={-1} ref={questionRef}>
                {props.question.heading}
              </h2>
              <p>{props.question.text}</p>
              <div class="lib-actions">
                <button type="button" class="lib-primary" data-answer="keep" onClick={props.question.onKeep}>
                  {props.question.keep}
                </button>
                <button type="button" data-answer="take" onClick={props.question.onTake}>
                  {props.question.take}
                </button>
              </div>
            </section>
          )}
          {props.refusal && <RefusalView refusal={props.refusal} words={words} />}
          {notes.map((n, i) => (
            <p class="lib-note" data-note={n.key} key={`${n.key}-${i}`}>
              {words.t(n.key, { ...n.params, place, restart })}
            </p>
          ))}
          {listError && (
            <p class="lib-note" data-note={listError.key}>
              {words.t(listError.key, listError.params)}
            </p>
          )}
          {props.back && (
            <div>
              <button type="button" onClick={props.back.go}>
                {words.t('library.back', { title: props.back.title })}
              </button>
            </div>
          )}
        </div>
        {empty ? (
          <section class="lib-empty lib-shelf" data-library-empty="all">
            <h2>{words.t('library.emptyTitle')}</h2>
            <p>{words.t('library.emptyLead')}</p>
            {addButton}
            <p>{words.t('library.emptyDrop')}</p>
          </section>
        ) : (
          <section class="lib-shelf" aria-labelledby="lib-shelf-label">
            <h2 id="lib-shelf-label" class="fenn-visually-hidden">
              {words.t('library.shelfLabel')}
            </h2>
            <ul class="lib-grid" role="listbox" aria-labelledby="lib-shelf-label" ref={listRef} onKeyDown={onGridKey}>
              {ordered.map((entry, index) => {
                const standing = standings.get(entry.id) ?? { started: false };
                const status = entryStatus(entry, words);
                const isSelected = entry.id === selected;
                return (
                  <li
                    key={entry.id}
                    role="option"
                    class="lib-entry"
                    aria-selected={isSelected}
                    tabIndex={isSelected ? 0 : -1}
                    data-entry={entry.id}
                    {...(entry.card ? { 'data-book-id': entry.card.bookId } : {})}
                    {...(standing.percent !== undefined ? { 'data-percent': String(standing.percent) } : {})}
                    onClick={() => (narrow ? openSheet(entry.id) : choose(index, false))}
                    onDblClick={() => {
                      if (!narrow && entry.card) open(entry, 'continue');
                    }}
                  >
                    <CardCover card={entry.card} fallbackTitle={entry.name} fallbackId={entry.id} />
                    <p class="lib-entry-title" aria-hidden="true">
                      {entry.card?.title ?? entry.name}
                    </p>
                    <span class="lib-meter" aria-hidden="true">
                      <span class="lib-meter-fill" style={{ width: `${standing.percent ?? 0}%` }} />
                    </span>
                    <p class="lib-entry-line" data-entry-line="" aria-hidden="true">
                      {visibleLine(entry, standing, words)}
                    </p>
                    {status && (
                      <p class="lib-entry-status" data-entry-status="" aria-hidden="true">
                        {status}
                      </p>
                    )}
                    <span class="fenn-visually-hidden">{spokenLine(entry, standing, words)}</span>
                  </li>
                );
              })}
            </ul>
            {fresh && shelfCount === 0 && ordered.length > 0 ? (
              <section class="lib-add-own" data-library-empty="shelf">
                <h2>{words.t('library.addOwnTitle')}</h2>
                <p>{words.t('library.emptyLead')}</p>
                {addButton}
              </section>
            ) : (
              <p class="lib-hint">{words.t('library.hint')}</p>
            )}
          </section>
        )}
        {!narrow && !empty && panelProps && (
          <aside class="lib-side">
            <BookPanel {...panelProps} sheet={false} />
          </aside>
        )}
      </main>
      {statusLine}
    </div>
  );
}
