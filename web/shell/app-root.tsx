// The app root: the one component of the reader window's page. It holds the
// screen phase and is where every book arrives: opened, placed against the
// shelf, then shown, added, refused or turned into a question.
import type { ComponentChildren, ComponentType } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { printEditionAction } from '../documents/pdf/actions';
import { PdfView } from '../documents/pdf/pdf-view';
import { WordsContext } from '../i18n/context';
import { arrivalRefusal, asksLearner, type Note, updateQuestion } from '../library/arrival-texts';
import type { PdfAction } from '../library/book-panel';
import { cardOf, CardShelf } from '../library/cards';
import type { LibraryEntry } from '../library/entry';
import type { FirstListing } from '../library/first-listing';
import { shelfEntryId } from '../library/entry';
import { forgetLastItem, readLastBook, saveLastBytes, saveLastItem } from '../library/last-book';
import { LibraryScreen } from '../library/library-screen';
import { addArrival, placeArrival, type Placement } from '../library/place';
import { chooseShelf, type ShelfBackend, type ShelfItem } from '../library/shelf';
import { openPackage as defaultOpenPackage } from '../reader/package/opener';
import type { OpenedBook, OpenResult, Refusal } from '../reader/package/open';
import type { RecordsBoot } from '../records/boot';
import type { ProgressCache } from '../records/progress-cache';
import { bookAddress, libraryAddress, resumeRoute } from './address';
import { DropOverlay, OpeningView } from './banners';
import { type FennHost, type HostPackage, type OpenBatch, packageBytes } from './host/contract';
import { bookWords, screenWords } from './language-choice';
import { type BookPhase, type LibraryOptions, nextPhaseKey, type Phase, writeScreenAttributes } from './phases';
import { placeWords } from './place-words';
import { createRuntimesHolder, type RuntimesHolder } from './runtimes-holder';
import { useBookRuntimes } from './use-book-runtimes';
import { pushPresentation } from './presentation';
import { runPrintEdition } from './print-edition';
import { ProgressContext } from './progress-context';
import { bookOutlines } from './book-outlines';
import { FORMULA_FACES, loadFaces, TEXT_FACES } from './chapter-faces';
import { useSeriesBefore } from './series-before';
import { noteSeen } from './seen-versions';
import type { OpenSession } from './session-status';
import type { ReaderScreen as ReaderScreenType } from './reader-screen';
import { immediateChoice, runStart } from './start';
import { pageStorage, useSettings } from './use-settings';

/** The editor window's preview, as the app root drives it: its clock, its boundaries, what is shown. */
export interface PreviewHooks {
  readonly now: () => number;
  readonly Boundary: ComponentType<{ children?: ComponentChildren }>;
  readonly ContentBoundary: ComponentType<{ children?: ComponentChildren }>;
  /** Told on every screen change: the shown book's origin kind, "library" (library and print edition), or nothing. */
  showing(screen: 'package' | 'dev' | 'library' | undefined): void;
}

/** What the app root is given: the host, the records, and what tests replace. */
export interface AppRootProps {
  host?: FennHost;
  records?: RecordsBoot;
  /** A book the page carries itself (the book source window's preview). */
  embedded?: OpenedBook;
  /** The book source window's preview of its embedded book. */
  preview?: PreviewHooks;
  openSession?: OpenSession;
  /** The profile's saved replays, through which the shelf's cards sum up their books. */
  progressCache?: () => Promise<ProgressCache>;
  shelf?: ShelfBackend;
  cards?: CardShelf;
  open?: (bytes: Uint8Array, name: string) => Promise<OpenResult>;
  storage?: Storage;
  win?: Window;
  now?: () => number;
  /** The shelf's listing the page asked for as it started, for the library when the start ends there. */
  listing?: FirstListing;
  /** The hold on the shown book's runtimes (the page's own by default). */
  runtimes?: RuntimesHolder;
  /** The last-book record's store (tests give their own). */
  lastBook?: {
    read: typeof readLastBook;
    saveBytes: (name: string, bytes: Uint8Array, savedAt: number) => Promise<boolean>;
    saveItem: (shelf: string, key: string, name: string) => Promise<boolean>;
    forget: (shelf: string, key: string) => Promise<void>;
  };
}

const pageLastBook = {
  read: () => readLastBook(),
  saveBytes: (name: string, bytes: Uint8Array, savedAt: number) => saveLastBytes(name, bytes, savedAt),
  saveItem: (shelf: string, key: string, name: string) => saveLastItem(shelf, key, name),
  forget: (shelf: string, key: string) => forgetLastItem(shelf, key),
};

const pageCards = new CardShelf();
const pageRuntimes = createRuntimesHolder();

/** How long after the start the learner's store opens even when the shelf has not finished. */
export const STORE_START_LATEST_MS = 3000;

/** Lets the browser paint what was just set before the heavy work. */
const yieldOnce = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** The hand-over refusal of a file the host could not read. */
const unreadableRefusal = (name: string, reason: string): Refusal => ({
  name,
  code: 'load',
  say: { key: 'refusal.handedUnreadable' },
  detail: reason,
});

/** The refusal of a shelf file that cannot be read or kept. */
const shelfRefusal = (name: string, detail: string): Refusal => ({
  name,
  code: 'load',
  say: { key: 'refusal.shelfUnreadable' },
  detail,
});

/** The app root of the reader window. */
export function AppRoot(props: AppRootProps) {
  const {
    host,
    records,
    embedded,
    preview,
    openSession,
    open = defaultOpenPackage,
    storage = pageStorage(),
    win = window,
    now = Date.now,
    lastBook = pageLastBook,
  } = props;
  const shelf = useMemo(() => props.shelf ?? chooseShelf(host), [props.shelf, host]);
  const cards = props.cards ?? pageCards;
  const settings = useSettings('default', storage);
  const words = useMemo(() => screenWords(settings), [settings]);
  const where = placeWords(host?.name, words);
  const opener = records?.opener;
  const query = useMemo(() => new URLSearchParams(win.location.search), []);
  const choice = useMemo(() => immediateChoice(query, host, embedded !== undefined), []);
  const [phase, setPhaseState] = useState<Phase>(() =>
    choice === 'opening'
      ? { kind: 'opening', name: words.t('package.yourBook') }
      : choice === 'book' && embedded
        ? { kind: 'book', key: nextPhaseKey(), opened: embedded }
        : { kind: 'library', key: nextPhaseKey() },
  );
  const phaseRef = useRef(phase);
  const setPhase = (next: Phase) => {
    phaseRef.current = next;
    setPhaseState(next);
  };
  const [busy, setBusy] = useState<string | undefined>(undefined);
  const [revision, setRevision] = useState(0);
  const [dragging, setDragging] = useState(false);
  const dragCount = useRef(0);
  const chain = useRef<Promise<unknown>>(Promise.resolve());
  const fileInput = useRef<HTMLInputElement>(null);
  const wordsRef = useRef(words);
  wordsRef.current = words;
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const shownBook = phase.kind === 'book' ? phase.opened : undefined;
  // The runtimes speak in the book's words, as the learner's settings make them now.
  const code = useBookRuntimes(props.runtimes ?? pageRuntimes, shownBook, () =>
    bookWords(shownBook!.book.manifest, settingsRef.current),
  );
  // The reader screen (with the session, the answer checkers and KaTeX) loads apart from the
  // shelf, so the shelf paints without waiting for it.
  const [Reader, setReader] = useState<typeof ReaderScreenType | undefined>(undefined);
  const loadReader = useMemo(() => {
    let loading: Promise<void> | undefined;
    return () =>
      (loading ??= import('./reader-screen').then(
        (m) => {
          // The formula faces' rules came with the reader screen's style sheet.
          loadFaces(win.document, [...TEXT_FACES, ...FORMULA_FACES]);
          setReader(() => m.ReaderScreen);
        },
        (error) => console.error('Fennwold: the reader screen could not be loaded', error),
      ));
  }, []);
  // The start's own opening phase waits to learn whether a book comes at all (most starts end on
  // the shelf, which should not pay for the reader); the start loads it once it opens a package.
  const startPhase = useRef(phase);
  useEffect(() => {
    if (phase.kind === 'book' || (phase.kind === 'opening' && phase !== startPhase.current)) void loadReader();
  }, [phase]);
  // The learner's store opens once the shelf is on screen (the shelf's first frame does not need
  // it), or as soon as a book is opened or another screen shows; at the latest after a while,
  // should the shelf never finish. Whatever waits for the store hears it open then.
  const startStore = () => opener?.start();
  useEffect(() => {
    if (phase.kind !== 'library' && phase !== startPhase.current) startStore();
  }, [phase]);
  useEffect(() => {
    const latest = setTimeout(startStore, STORE_START_LATEST_MS);
    return () => clearTimeout(latest);
  }, []);
  // Once the shelf is on screen: the store, and the reader in the background for the first Open.
  const afterShelf = () => {
    startStore();
    void loadReader();
  };

  // A review copy gets the review mode beside its chapters. Its module loads only then, and it is
  // mounted again whenever the book, the host, the language or the profile changes.
  const reviewed = phase.kind === 'book' ? phase.opened : undefined;
  const profile = opener?.profile ?? 'default';
  useEffect(() => {
    if (reviewed?.review === undefined) return;
    let unmount: (() => void) | undefined;
    let gone = false;
    const loading = import('../review-mode/review-mode');
    loading.then(
      ({ mountReview }) => {
        if (gone) return;
        unmount = mountReview({
          raw: reviewed.review!,
          book: reviewed,
          host,
          language: words.language,
          profile,
          storage,
        });
      },
      (error) => console.error('Fennwold: the review mode could not be loaded', error),
    );
    return () => {
      gone = true;
      unmount?.();
    };
  }, [reviewed, host, words.language, profile]);

  // The listing asked for at the start goes to the library screen the start ends on, and to no
  // later one.
  const startListing = useRef(props.listing);
  useLayoutEffect(() => {
    if (phase !== startPhase.current || phase.kind === 'library') startListing.current = undefined;
  }, [phase]);

  // The root element says which screen is shown.
  useLayoutEffect(() => writeScreenAttributes(win.document.documentElement, phase, host?.name), [phase, host]);
  useLayoutEffect(() => {
    if (!preview) return;
    if (phase.kind === 'book') preview.showing(phase.opened.origin.kind);
    else preview.showing(phase.kind === 'library' || phase.kind === 'pdf' ? 'library' : undefined);
  }, [phase, preview]);
  // The screen words are in force while no book is shown.
  useLayoutEffect(() => {
    if (phase.kind === 'book') return;
    return pushPresentation(words, words.language);
  }, [phase.kind === 'book', words]);

  const replaceAddress = (href: string) => win.history.replaceState(win.history.state, '', href);

  /** A book phase, with its what's-new notes when it came from a package. */
  const bookPhase = (opened: OpenedBook): BookPhase => {
    const phase: BookPhase = { kind: 'book', key: nextPhaseKey(), opened };
    if (opened.origin.kind === 'package') {
      const whatsNew = noteSeen(storage, opened.book.manifest, now());
      if (whatsNew) phase.whatsNew = whatsNew;
    }
    return phase;
  };

  const showBook = (opened: OpenedBook, route?: string, inPlace = false) => {
    if (!inPlace) replaceAddress(bookAddress(win.location.href, opened.origin.kind === 'package', route));
    win.scrollTo?.(0, 0);
    setPhase(bookPhase(opened));
  };

  const showLibrary = (options: LibraryOptions = {}) => {
    replaceAddress(libraryAddress(win.location.href));
    win.scrollTo?.(0, 0);
    setPhase({ kind: 'library', key: nextPhaseKey(), ...options });
  };

  /** The way back from the library to a book phase, without its what's-new notes. */
  const backOf = (): BookPhase | undefined => {
    const p = phaseRef.current;
    if (p.kind === 'book') return { kind: 'book', key: p.key, opened: p.opened };
    if (p.kind === 'library') return p.back;
    return undefined;
  };

  const selectOf = (copy: Placement['copy']) => (copy ? { select: { id: shelfEntryId(copy.item) } } : {});

  const rememberOpened = async (item: ShelfItem | undefined, pkg: { name: string; bytes: Uint8Array }) => {
    if (item) await lastBook.saveItem(shelf.id, item.key, item.name);
    else await lastBook.saveBytes(pkg.name, pkg.bytes, now());
  };

  /** Places an opened book against the shelf and shows, adds, refuses or asks. Resolves true when it was opened. */
  const arrival = async (
    pkg: { name: string; bytes: Uint8Array },
    opened: OpenedBook,
    mode: 'open' | 'add',
    back: BookPhase | undefined,
    inPlace = false,
  ): Promise<boolean> => {
    await chain.current.catch(() => undefined);
    const w = wordsRef.current;
    const placement = await placeArrival(shelf, opened, pkg.bytes, { cards, words: w });
    const decision = placement.decision;
    if (decision.kind === 'refuse') {
      setBusy(undefined);
      showLibrary({
        refusal: arrivalRefusal(pkg.name, opened, placement, w),
        focus: 'title',
        ...selectOf(placement.copy),
        back,
      });
      return false;
    }
    const place = async (): Promise<boolean> => {
      if (mode === 'open') {
        if (inPlace) setPhase(bookPhase(opened));
        else showBook(opened);
        const item = await addArrival(shelf, pkg, opened, placement, { cards });
        await rememberOpened(item, pkg);
        return true;
      }
      setBusy(w.t('library.adding', { name: pkg.name }));
      const item = await addArrival(shelf, pkg, opened, placement, { cards });
      setBusy(undefined);
      if (!item) {
        await lastBook.saveBytes(pkg.name, pkg.bytes, now());
        showBook(opened);
        return true;
      }
      const m = opened.book.manifest;
      showLibrary({
        select: { id: shelfEntryId(item) },
        focus: 'selected',
        announce:
          decision.kind === 'newer'
            ? { key: 'library.updated', params: { title: m.title, version: m.version } }
            : { key: 'library.added', params: { title: m.title } },
        back,
      });
      return false;
    };
    if (asksLearner(decision) && placement.copy) {
      setBusy(undefined);
      const copy = placement.copy;
      const m = opened.book.manifest;
      const q = updateQuestion(decision, m.title, pkg.name, m.version, mode, w);
      return new Promise<boolean>((resolve) => {
        showLibrary({
          question: {
            ...q,
            onTake: () => void place().then(resolve, () => resolve(false)),
            onKeep: () => {
              if (mode === 'open') {
                void openFromShelf(
                  {
                    id: shelfEntryId(copy.item),
                    kind: 'shelf',
                    name: copy.item.name,
                    item: copy.item,
                    card: copy.card,
                  },
                  'continue',
                );
              } else {
                showLibrary({
                  select: { id: shelfEntryId(copy.item) },
                  focus: 'selected',
                  announce: { key: 'library.kept', params: { version: copy.card.version, title: copy.card.title } },
                  back,
                });
              }
              resolve(false);
            },
          },
          focus: 'question',
          ...selectOf(copy),
          back,
        });
      });
    }
    return place();
  };

  const openHanded = async (pkg: HostPackage) => {
    const back = backOf();
    setPhase({ kind: 'opening', name: pkg.name });
    await yieldOnce();
    const bytes = packageBytes(pkg.bytes);
    const result = await open(bytes, pkg.name);
    if (!result.ok) {
      showLibrary({ refusal: result.refusal, focus: 'title', back });
      return;
    }
    const opened = await arrival({ name: pkg.name, bytes }, result.opened, 'open', back);
    if (opened && host?.rememberPackage) {
      try {
        await host.rememberPackage(pkg);
      } catch (error) {
        console.warn('Fennwold: the host could not remember the opened book', error);
      }
    }
  };

  const addPackage = async (pkg: { name: string; bytes: Uint8Array }) => {
    const back = phaseRef.current.kind === 'library' ? phaseRef.current.back : undefined;
    setBusy(wordsRef.current.t('library.adding', { name: pkg.name }));
    await yieldOnce();
    const result = await open(pkg.bytes, pkg.name);
    if (!result.ok) {
      setBusy(undefined);
      showLibrary({ refusal: result.refusal, focus: 'title', back });
      return;
    }
    await arrival(pkg, result.opened, 'add', back);
  };

  const takeBatch = async ({ packages, problems }: OpenBatch) => {
    const back = backOf();
    if (packages.length === 1 && problems.length === 0) return openHanded(packages[0]);
    if (packages.length === 0 && problems.length === 1) {
      showLibrary({ refusal: unreadableRefusal(problems[0].name, problems[0].reason), focus: 'title', back });
      return;
    }
    if (packages.length === 0 && problems.length === 0) return;
    const w = wordsRef.current;
    setPhase({ kind: 'opening', name: w.list(packages.map((p) => p.name)) });
    await yieldOnce();
    await chain.current.catch(() => undefined);
    const refusals: Refusal[] = problems.map((p) => unreadableRefusal(p.name, p.reason));
    const kept: string[] = [];
    const arrived: string[] = [];
    let first: ShelfItem | undefined;
    for (const pkg of packages) {
      const bytes = packageBytes(pkg.bytes);
      const result = await open(bytes, pkg.name);
      if (!result.ok) {
        refusals.push(result.refusal);
        continue;
      }
      const placement = await placeArrival(shelf, result.opened, bytes, { cards, words: w });
      if (placement.decision.kind === 'refuse') {
        refusals.push(arrivalRefusal(pkg.name, result.opened, placement, w));
        continue;
      }
      if (asksLearner(placement.decision) && placement.copy) {
        kept.push(placement.copy.card.title);
        continue;
      }
      const item = await addArrival(shelf, { name: pkg.name, bytes }, result.opened, placement, { cards });
      if (!item) {
        refusals.push(shelfRefusal(pkg.name, `${pkg.name}: the library could not keep it`));
        continue;
      }
      first ??= item;
      arrived.push(result.opened.book.manifest.title);
    }
    const notes: Note[] = [];
    if (arrived.length > 0)
      notes.push({ key: 'library.arrived', params: { n: arrived.length, titles: w.list(arrived) } });
    if (kept.length > 0) notes.push({ key: 'library.arrivedKept', params: { titles: w.list(kept) } });
    if (refusals.length > 1)
      notes.push({ key: 'library.notOpened', params: { names: w.list(refusals.map((r) => r.name)) } });
    showLibrary({
      note: notes,
      ...(notes.length > 0 ? { announce: notes[0] } : {}),
      ...(refusals.length === 1 ? { refusal: refusals[0] } : {}),
      ...(first ? { select: { id: shelfEntryId(first) }, focus: 'selected' as const } : { focus: 'title' as const }),
      back,
    });
  };

  const resumeFor = (opened: OpenedBook, reason: 'continue' | 'review') => {
    const m = opened.book.manifest;
    return resumeRoute(
      reason,
      { id: m.id, language: m.language, slugs: bookOutlines(opened).map((o) => o.slug) },
      storage,
    );
  };

  const openFromShelf = async (entry: LibraryEntry, reason: 'continue' | 'review') => {
    if (entry.kind === 'embedded') {
      if (embedded) showBook(embedded, resumeFor(embedded, reason));
      return;
    }
    const item = entry.item!;
    setPhase({ kind: 'opening', name: entry.card?.title ?? item.name });
    await yieldOnce();
    let bytes: Uint8Array;
    try {
      bytes = (await shelf.read(item.key)).bytes;
    } catch (error) {
      showLibrary({
        refusal: shelfRefusal(item.name, error instanceof Error ? error.message : String(error)),
        focus: 'title',
        select: { id: entry.id },
      });
      return;
    }
    const result = await open(bytes, item.name);
    if (!result.ok) {
      showLibrary({ refusal: result.refusal, focus: 'title', select: { id: entry.id } });
      return;
    }
    await lastBook.saveItem(shelf.id, item.key, item.name);
    showBook(result.opened, resumeFor(result.opened, reason));
  };

  const printEdition = (entry: LibraryEntry, action: PdfAction) =>
    runPrintEdition(entry, action, {
      shelf,
      open,
      words: wordsRef.current,
      host,
      busy: setBusy,
      show: (edition) => setPhase({ kind: 'pdf', ...edition }),
    });

  const remove = async (entry: LibraryEntry) => {
    if (entry.kind !== 'shelf' || !entry.item) return;
    await shelf.remove(entry.item.key);
    await lastBook.forget(shelf.id, entry.item.key);
  };

  const backToLibrary = () => {
    const p = phaseRef.current;
    if (p.kind === 'book') {
      const m = p.opened.book.manifest;
      showLibrary({ select: { bookId: m.id, embedded: p.opened.origin.kind === 'dev' }, focus: 'selected' });
    } else if (p.kind === 'pdf') showLibrary({ select: { id: p.select }, focus: 'selected' });
    else showLibrary();
  };

  const takeFile = async (file: File) => {
    let bytes: Uint8Array;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      showLibrary({
        refusal: {
          name: file.name,
          code: 'load',
          say: { key: 'refusal.deviceUnreadable' },
          detail: error instanceof Error ? error.message : String(error),
        },
        focus: 'title',
      });
      return;
    }
    if (phaseRef.current.kind === 'library') await addPackage({ name: file.name, bytes });
    else await openHanded({ name: file.name, bytes, path: '' });
  };

  const onAdd = async () => {
    if (!host?.pickPackage) return fileInput.current?.click();
    let pkg: HostPackage | null = null;
    try {
      pkg = await host.pickPackage();
    } catch (error) {
      console.error('Fennwold: the Open dialog failed', error);
      return;
    }
    if (!pkg) return;
    const bytes = packageBytes(pkg.bytes);
    if (phaseRef.current.kind === 'library') await addPackage({ name: pkg.name, bytes });
    else await openHanded(pkg);
  };

  // At mount: the start, and putting a book kept only as bytes on the shelf. Run as the first
  // render commits, not a frame later: the first screen waits on this start.
  useLayoutEffect(() => {
    if (query.get('book') !== 'last') {
      chain.current = (async () => {
        const last = await lastBook.read();
        if (last?.kind !== 'bytes') return;
        const result = await open(last.bytes, last.name);
        if (!result.ok) return;
        const placement = await placeArrival(shelf, result.opened, last.bytes, { cards, words: wordsRef.current });
        if (placement.decision.kind === 'refuse' || asksLearner(placement.decision)) return;
        const item = await addArrival(shelf, { name: last.name, bytes: last.bytes }, result.opened, placement, {
          cards,
        });
        if (!item) return;
        const now = await lastBook.read();
        if (now?.kind === 'bytes' && now.savedAt === last.savedAt && now.name === last.name)
          await lastBook.saveItem(shelf.id, item.key, item.name);
        setRevision((r) => r + 1);
      })().catch((error) => console.warn('Fennwold: the book opened last could not be put on the shelf', error));
    }
    if (choice !== 'opening') return;
    void runStart({
      query,
      href: win.location.href,
      host,
      shelf,
      embedded,
      fetch: (url) => fetch(url),
      open: (bytes, name) => {
        void loadReader();
        startStore();
        return open(bytes, name);
      },
      readLast: lastBook.read,
      rememberItem: lastBook.saveItem,
    }).then(async (outcome) => {
      if (phaseRef.current.kind !== 'opening') return;
      if (outcome.kind === 'library') {
        setPhase({ kind: 'library', key: nextPhaseKey(), ...outcome.options });
      } else if (outcome.kind === 'book') {
        setPhase(bookPhase(outcome.opened));
      } else {
        await arrival({ name: outcome.name, bytes: outcome.bytes }, outcome.opened, 'open', undefined, true);
      }
    });
  }, []);

  // Books handed over by the host while the window is open.
  useEffect(() => {
    if (host?.onOpenPackages) return host.onOpenPackages((batch) => void takeBatch(batch));
    if (host?.onOpenPackage) return host.onOpenPackage((pkg) => void openHanded(pkg));
  }, [host]);

  // Files dragged onto the window.
  useEffect(() => {
    const hasFiles = (e: DragEvent) => [...(e.dataTransfer?.types ?? [])].includes('Files');
    const enter = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      dragCount.current++;
      setDragging(true);
    };
    const over = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
    };
    const leave = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      dragCount.current = Math.max(0, dragCount.current - 1);
      if (dragCount.current === 0) setDragging(false);
    };
    const drop = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      dragCount.current = 0;
      setDragging(false);
      const file = e.dataTransfer?.files[0];
      if (file) void takeFile(file);
    };
    win.addEventListener('dragenter', enter);
    win.addEventListener('dragover', over);
    win.addEventListener('dragleave', leave);
    win.addEventListener('drop', drop);
    return () => {
      win.removeEventListener('dragenter', enter);
      win.removeEventListener('dragover', over);
      win.removeEventListener('dragleave', leave);
      win.removeEventListener('drop', drop);
    };
  }, []);

  const seriesBefore = useSeriesBefore(
    phase.kind === 'book' ? phase.opened : undefined,
    shelf,
    cards,
    words,
    (entry) => void openFromShelf(entry, 'continue'),
  );

  const progress = useMemo(
    () =>
      opener
        ? {
            state: opener,
            inApp: host !== undefined,
            place: where.place,
            now,
            ...(records?.backups ? { backup: records.backups } : {}),
            ...(host ? { host } : {}),
          }
        : undefined,
    [opener, host, where.place, records],
  );

  const screen = (() => {
    switch (phase.kind) {
      case 'opening':
        return <OpeningView name={phase.name} words={words} />;
      case 'book':
        if (!Reader) return <OpeningView name={phase.opened.book.manifest.title} words={words} />;
        {
          const previewed = preview && phase.opened === embedded ? preview : undefined;
          const reader = (
            <Reader
              key={phase.key}
              opened={phase.opened}
              state={opener}
              now={previewed ? previewed.now : now}
              openSession={openSession}
              code={code}
              onLibrary={backToLibrary}
              hostName={host?.name}
              whatsNew={phase.whatsNew}
              seriesBefore={seriesBefore}
              storage={storage}
              {...(previewed ? { contentBoundary: previewed.ContentBoundary } : {})}
            />
          );
          return previewed ? <previewed.Boundary>{reader}</previewed.Boundary> : reader;
        }
      case 'pdf':
        return (
          <PdfView
            title={phase.title}
            bytes={phase.bytes}
            onBack={backToLibrary}
            onSend={(action, frame) => printEditionAction(host, action, phase.title, phase.bytes, frame, words)}
          />
        );
      case 'library': {
        const back = phase.back;
        return (
          <LibraryScreen
            key={phase.key}
            shelf={shelf}
            cards={cards}
            embedded={
              embedded
                ? { card: cardOf(embedded), label: words.t(preview ? 'library.embeddedPreview' : 'library.embedded') }
                : undefined
            }
            state={opener}
            {...(props.progressCache ? { progressCache: props.progressCache } : {})}
            now={now}
            select={phase.select}
            focus={phase.focus}
            announce={phase.announce}
            refusal={phase.refusal}
            question={phase.question}
            note={phase.note}
            back={
              back
                ? {
                    title: back.opened.book.manifest.title,
                    go: () => {
                      replaceAddress(bookAddress(win.location.href, back.opened.origin.kind === 'package', undefined));
                      setPhase(back);
                    },
                  }
                : undefined
            }
            busy={busy}
            place={where.place}
            restart={where.restart}
            revision={revision}
            listing={startListing.current}
            storage={storage}
            onAdd={() => void onAdd()}
            onOpen={(entry, reason) => void openFromShelf(entry, reason)}
            onPdf={printEdition}
            onRemove={remove}
            onPainted={afterShelf}
            onHelp={
              host?.openHelp
                ? () =>
                    void host.openHelp!().catch((e) =>
                      console.error('Fennwold: the host could not show the help window', e),
                    )
                : undefined
            }
          />
        );
      }
    }
  })();

  return (
    <WordsContext.Provider value={words}>
      <ProgressContext.Provider value={progress}>
        {screen}
        <input
          ref={fileInput}
          type="file"
          accept=".fenn"
          class="file-input"
          tabIndex={-1}
          aria-hidden="true"
          onChange={(e) => {
            const input = e.currentTarget as HTMLInputElement;
            const file = input.files?.[0];
            input.value = '';
            if (file) void takeFile(file);
          }}
        />
        {dragging && (
          <DropOverlay text={words.t(phase.kind === 'library' ? 'package.dropAdd' : 'package.drop')} words={words} />
        )}
      </ProgressContext.Provider>
    </WordsContext.Provider>
  );
}
