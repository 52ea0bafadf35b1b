// The reader screen: the frame around a book's chapters with its bar, banners,
// contents and chapter navigation; it follows the address's route, records
// where the learner is, and keeps the reader session for the pages below.
import { type ComponentChildren, type ComponentType, Fragment } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { WordsContext } from '../i18n/context';
import type { Words } from '../i18n/words';
import type { StoreOpener } from '../records/opener';
import { fullTitle } from '../reader/package/model';
import type { OpenedBook } from '../reader/package/open';
import { ChapterView } from '../reader/pages/chapter-view';
import { conceptPlaces, OutlinesContext } from '../reader/pages/concept-places';
import { contentsGroups, type ContentsGroup } from '../reader/pages/contents';
import type { ChapterOutline } from '../reader/pages/outlines';
import { sectionGroups, SectionGroupsContext } from '../reader/pages/section-groups';
import { DEFAULT_RENDER_ENV, RenderContext, type RenderEnv } from '../reader/render/context';
import { ReadingSettingsContext, StoreContext } from '../reader/scratch/work-store';
import { chapterRoute, parseRoute, type Route, viewRoute } from '../reader/routes';
import { CapabilitiesBanner, PackageBanner, StoreBanners, ThisBookNote, WhatsNewBanner } from './banners';
import { bookOutlines } from './book-outlines';
import { bookWords } from './language-choice';
import { placeWords } from './place-words';
import { recordPlace } from './places-store';
import { pushPresentation } from './presentation';
import { CHAPTER_PAINTED, markPaintedOnce } from './paint-mark';
import { READER_NODE_COMPONENTS } from './reader-nodes';
import { BarMarks, ChapterMarks, ContentsMarks, ReaderMarks } from './reader-marks';
import { BarReviewEntry, readySession, ViewPage } from './reader-views';
import { ReadingModeControl, useReadingMode } from './reading-mode';
import type { WhatsNew } from './seen-versions';
import { type OpenSession, useSessionStatus } from './session-status';
import { ChapterHead, hasChapterHead, type SeriesBefore, TocSeries, useBeforeLine } from './series-lines';
import { SettingsDialog } from './settings-dialog';
import { pageStorage, useSettings } from './use-settings';
import { assetType } from '../reader/package/asset-type';
import type { BookRuntimes } from '../runtime/book-runtimes';
import { RuntimesContext, NO_RUNTIMES } from '../reader/code/runtime-context';
import { RetryStorageContext } from '../reader/code/code-retries';
import { useBookCodeWarm, useChapterCode } from './use-chapter-code';
import { useStoreSettled } from './use-store-settled';
import { bookPages } from '../reader/paging/book-pages';
import { PageTurn, useNeighbours } from '../reader/paging/page-turn';
import { findPlace, revealPlace, skipToText, usePagePosition } from './paged-reading';

/** Object addresses of a book's image assets, made on first request and revoked when the book goes. */
function useAssetUrls(assets: Readonly<Record<string, Uint8Array>>): (name: string) => string | undefined {
  const made = useMemo(() => new Map<string, string>(), [assets]);
  useEffect(
    () => () => {
      for (const url of made.values()) URL.revokeObjectURL(url);
      made.clear();
    },
    [made],
  );
  return (name) => {
    const hit = made.get(name);
    if (hit) return hit;
    const type = assetType(name);
    const bytes = Object.hasOwn(assets, name) ? assets[name] : undefined;
    if (!type || !bytes) return undefined;
    const url = URL.createObjectURL(new Blob([bytes as BlobPart], { type }));
    made.set(name, url);
    return url;
  };
}

/** A route read from the address; `quiet` when the screen set it itself, so nothing scrolls. */
export interface RouteState {
  route: Route;
  quiet: boolean;
}

/** The route of the address's fragment, and a way to replace it quietly. */
export function useRoute(win: Window = window): [RouteState, (fragment: string) => void] {
  const [state, setState] = useState<RouteState>(() => ({ route: parseRoute(win.location.hash) ?? {}, quiet: false }));
  useEffect(() => {
    const change = () => {
      const parsed = parseRoute(win.location.hash);
      if (parsed) setState({ route: parsed, quiet: false });
    };
    win.addEventListener('hashchange', change);
    return () => win.removeEventListener('hashchange', change);
  }, [win]);
  const replace = (fragment: string) => {
    win.history.replaceState(win.history.state, '', fragment);
    setState({ route: parseRoute(fragment) ?? {}, quiet: true });
  };
  return [state, replace];
}

/** What the reader screen is given. */
export interface ReaderScreenProps {
  opened: OpenedBook;
  state?: StoreOpener;
  now?: () => number;
  /** The book's runtimes (none: code blocks say they cannot run). */
  code?: BookRuntimes;
  openSession?: OpenSession;
  onLibrary?: () => void;
  hostName?: string;
  whatsNew?: WhatsNew;
  /** The book before in the series, when it is on the shelf. */
  seriesBefore?: SeriesBefore;
  storage?: Storage;
  profile?: string;
  /** Wraps the main area's content (keyed by the view or chapter): the editor's preview catches a page that fails to render. */
  contentBoundary?: ComponentType<{ children?: ComponentChildren }>;
}

function ChapterNav({ prev, next, words }: { prev?: ChapterOutline; next?: ChapterOutline; words: Words }) {
  if (!prev && !next) return null;
  return (
    <nav class="chapter-nav" aria-label={words.t('app.chapters')}>
      {prev ? (
        <a class="chapter-nav-link chapter-nav-link--prev" rel="prev" href={chapterRoute(prev.slug)}>
          <span class="chapter-nav-dir">{words.t('app.previousChapter')}</span>
          <span class="chapter-nav-title">{prev.title}</span>
        </a>
      ) : (
        <span />
      )}
      {next ? (
        <a class="chapter-nav-link chapter-nav-link--next" rel="next" href={chapterRoute(next.slug)}>
          <span class="chapter-nav-dir">{words.t('app.nextChapter')}</span>
          <span class="chapter-nav-title">{next.title}</span>
        </a>
      ) : (
        <span />
      )}
    </nav>
  );
}

function NoSuchChapter({ slug, first, words }: { slug: string; first?: ChapterOutline; words: Words }) {
  return (
    <article class="fenn-chapter">
      <h1 class="fenn-h fenn-h1" tabIndex={-1}>
        {words.t('app.noSuchChapter')}
      </h1>
      <p>
        {words.t('app.noChapterCalled', { slug })}{' '}
        <a href={first ? chapterRoute(first.slug) : '#/'}>{words.t('app.startAtBeginning')}</a>
      </p>
    </article>
  );
}

function Contents({
  groups,
  current,
  section,
  words,
}: {
  groups: readonly ContentsGroup[];
  current?: ChapterOutline;
  section?: string;
  words: Words;
}) {
  return (
    <>
      {groups.map((group, g) => {
        const cls =
          group.number !== undefined ? 'toc-part' : group.front ? 'toc-front' : group.back ? 'toc-back' : undefined;
        const attrs = {
          ...(group.number !== undefined ? { 'data-toc-part': String(group.number) } : {}),
          ...(group.front ? { 'data-toc-front': '' } : {}),
          ...(group.back ? { 'data-toc-back': '' } : {}),
        };
        const titleId = group.number !== undefined ? `toc-part-${group.number}` : undefined;
        return (
          <div class={cls} {...attrs} key={g}>
            {group.number !== undefined && (
              <p class="toc-part-title" id={titleId}>
                <span class="toc-part-number">{words.t('app.part', { n: group.number })}</span> {group.title}
              </p>
            )}
            <ol class="toc-chapters" aria-labelledby={titleId}>
              {group.entries.map((entry) => {
                if (entry.kind === 'coming')
                  return (
                    <li
                      class="toc-chapter toc-chapter--coming"
                      data-toc-coming={String(entry.coming.number)}
                      key={`c${entry.coming.number}`}
                    >
                      <span class="toc-coming">
                        <span class="toc-number">{words.number(entry.coming.number)}</span> {entry.coming.title}
                        <span class="fenn-visually-hidden">{words.t('app.comingLater')}</span>
                      </span>
                    </li>
                  );
                const outline = entry.chapter.outline;
                const isCurrent = outline === current;
                return (
                  <li class={`toc-chapter${isCurrent ? ' toc-chapter--current' : ''}`} key={outline.slug}>
                    <a
                      class="toc-chapter"
                      href={chapterRoute(outline.slug)}
                      aria-current={isCurrent && !section ? 'page' : undefined}
                    >
                      {outline.number !== undefined && <span class="toc-number">{words.number(outline.number)}</span>}
                      <span>{outline.title}</span>
                    </a>
                    {isCurrent && outline.sections.some((s) => s.depth === 2) && (
                      <ol class="toc-sections">
                        {outline.sections
                          .filter((s) => s.depth === 2)
                          .map((s) => (
                            <li key={s.id}>
                              <a
                                href={chapterRoute(outline.slug, s.id)}
                                aria-current={section === s.id ? 'location' : undefined}
                              >
                                {s.title}
                              </a>
                            </li>
                          ))}
                      </ol>
                    )}
                  </li>
                );
              })}
            </ol>
          </div>
        );
      })}
    </>
  );
}

/** The reader screen for one opened book. */
export function ReaderScreen({
  opened,
  state,
  now = Date.now,
  code,
  openSession,
  onLibrary,
  hostName,
  whatsNew,
  seriesBefore,
  storage = pageStorage(),
  profile = 'default',
  contentBoundary: ContentBoundary = Fragment,
}: ReaderScreenProps) {
  const { book } = opened;
  const m = book.manifest;
  const settings = useSettings(profile, storage);
  const words = useMemo(() => bookWords(m, settings), [m, settings]);
  const wordsRef = useRef(words);
  wordsRef.current = words;
  useLayoutEffect(() => pushPresentation(words, m.language), [words, m.language]);
  const outlines = useMemo(() => bookOutlines(opened), [opened]);
  const groups = useMemo(() => contentsGroups(outlines, m.parts, m.packaged?.coming ?? []), [outlines, m]);
  const places = useMemo(
    () => ({
      sections: conceptPlaces(outlines, book.graph),
      href: (o: ChapterOutline, a?: string) => chapterRoute(o.slug, a),
      outlines,
    }),
    [outlines, book.graph],
  );
  const groupsOfSections = useMemo(() => sectionGroups(book.chapters), [book.chapters]);
  const [{ route, quiet }, replaceRoute] = useRoute();
  const [mode, setMode] = useReadingMode(storage);
  const [tocOpen, setTocOpen] = useState(false);
  const where = placeWords(hostName, words);
  const assetUrl = useAssetUrls(book.assets);

  const sessionOptions = useMemo(
    () => ({
      bookId: m.id,
      version: m.version,
      graph: book.graph,
      chapters: book.chapters,
      clock: now,
      ...(Object.keys(book.graders).length > 0 ? { graders: book.graders } : {}),
      ...(code !== undefined ? { codeGraders: code.runtimes } : {}),
      ...(m.expr?.log !== undefined ? { logBase: m.expr.log } : {}),
      language: m.language,
      words: () => wordsRef.current,
    }),
    [opened, code],
  );
  const { status, lost, message } = useSessionStatus(openSession, sessionOptions, state);
  useEffect(() => {
    if (status.kind === 'ready') status.session.refresh();
  }, [words]);
  const backend =
    lost !== undefined
      ? 'failed'
      : status.kind === 'ready'
        ? status.backend
        : status.kind === 'failed'
          ? 'memory'
          : status.kind;

  const view = 'view' in route ? route.view : undefined;
  const slug = 'chapter' in route ? route.chapter : undefined;
  const section = 'chapter' in route ? route.section : undefined;
  const index = view ? -1 : slug === undefined ? 0 : outlines.findIndex((o) => o.slug === slug);
  const current = index >= 0 ? outlines[index] : undefined;
  const partNumber = groups.find(
    (g) => g.number !== undefined && g.chapters.some((c) => c.outline === current),
  )?.number;
  const before = useBeforeLine(m, seriesBefore, state, now, words);
  const paged = mode === 'pages' && current !== undefined;
  const [page, onPage] = usePagePosition(current?.slug, replaceRoute);
  const printed = useMemo(() => bookPages(book.chapters, { print: book.printPages }), [book]);
  const neighbours = useNeighbours(outlines[index - 1], outlines[index + 1], (o) => chapterRoute(o.slug));

  // The document's title.
  const full = fullTitle(m);
  useEffect(() => {
    const head =
      current?.title ??
      (view === 'review' ? words.t('app.review') : view === 'progress' ? words.t('app.whatYouKnow') : undefined);
    document.title = head ? `${head} · ${full}` : full;
  }, [current, view, words, full]);

  useEffect(() => {
    if (current) markPaintedOnce(CHAPTER_PAINTED);
  }, [current]);
  useChapterCode(code, current);
  // The runtime's large files come through the same channel as the learner's records, so they wait
  // for the records' store to open: on a busy machine they held its opening past its time limit,
  // and the learner's work went to memory only.
  const storeSettled = useStoreSettled(state);
  useBookCodeWarm(storeSettled ? code : undefined, outlines);

  // The reading place.
  useEffect(() => {
    // Paged, the place is the page shown (its anchor and the section it lies in), known once the
    // page-turn has reported it.
    if (!current || (paged && !page)) return;
    const place = paged ? page?.anchor : section;
    const sectionTitle = paged
      ? page?.section?.title
      : section
        ? current.sections.find((s) => s.id === section)?.title
        : undefined;
    recordPlace(storage, m.id, m.language, {
      chapter: current.slug,
      ...(current.number !== undefined ? { number: current.number } : {}),
      title: current.title,
      ...(place ? { section: place } : {}),
      ...(sectionTitle ? { sectionTitle } : {}),
      at: now(),
    });
  }, [current, section, paged, page !== undefined, page?.anchor, page?.section?.title]);

  // Scroll and focus on a change of chapter, section or view.
  const main = useRef<HTMLElement>(null);
  const initial = useRef(true);
  useEffect(() => {
    const first = initial.current;
    initial.current = false;
    setTocOpen(false);
    if (view) {
      if (!first) window.scrollTo(0, 0);
      if (view === 'progress' && !first) document.getElementById('fenn-know-title')?.focus({ preventScroll: true });
      return;
    }
    if (!current || quiet || (section && /^@mark-/.test(section))) return;
    if (section) {
      const target = findPlace(main.current, section);
      if (target) {
        revealPlace(target);
        if (/~\d{1,6}$/.test(section) && !target.hasAttribute('tabindex')) target.setAttribute('tabindex', '-1');
        target.focus({ preventScroll: true });
      } else if (!first) window.scrollTo(0, 0);
      return;
    }
    if (!first) {
      window.scrollTo(0, 0);
      const title = main.current?.querySelector<HTMLElement>('h1');
      if (title?.closest('[data-fenn-pages]')) revealPlace(title);
      title?.focus({ preventScroll: true });
    }
  }, [view, current, section]);

  // Keyboard focus stays clear of the sticky bar.
  useEffect(() => {
    let keyboard = false;
    const key = () => (keyboard = true);
    const pointer = () => (keyboard = false);
    const focus = (e: FocusEvent) => {
      const el = e.target as HTMLElement | null;
      if (
        !keyboard ||
        !el ||
        el === document.body ||
        el.tagName === 'MAIN' ||
        el.closest('.app-bar') ||
        el.classList.contains('skip-link')
      )
        return;
      requestAnimationFrame(() => {
        if (document.activeElement !== el || !keyboard) return;
        const box = el.getBoundingClientRect();
        const bar = document.querySelector('.app-bar')?.getBoundingClientRect();
        if (!bar || box.height === 0 || box.height > window.innerHeight) return;
        if (box.bottom > 0 && box.top < bar.bottom) window.scrollBy(0, box.top - bar.bottom - 12);
      });
    };
    document.addEventListener('keydown', key, true);
    document.addEventListener('pointerdown', pointer, true);
    document.addEventListener('focusin', focus);
    return () => {
      document.removeEventListener('keydown', key, true);
      document.removeEventListener('pointerdown', pointer, true);
      document.removeEventListener('focusin', focus);
    };
  }, []);

  const env: RenderEnv = useMemo(
    () => ({
      ...DEFAULT_RENDER_ENV,
      renderers: READER_NODE_COMPONENTS,
      session: { session: status.kind === 'ready' ? status.session : null, backend, now, inApp: where.app },
      link: (file, anchor) => {
        const target = file ? outlines.find((o) => o.chapter.file === file) : undefined;
        return chapterRoute((target ?? current ?? outlines[0])?.slug ?? '', anchor);
      },
      book: {
        id: m.id,
        title: m.title,
        version: m.version,
        concepts: book.graph.concepts,
        ...(m.expr?.log !== undefined ? { logBase: m.expr.log } : {}),
        assetUrl,
      },
    }),
    [status, backend, outlines, current, m, book.graph, where.app],
  );

  // Scratch work is kept in the store the session writes to, and the settings say how examples behave.
  const readyStore = status.kind === 'ready' ? status.store : null;
  const workStore = useMemo(
    () => ({ store: readyStore, bookId: m.id, ...(m.expr?.log !== undefined ? { logBase: m.expr.log } : {}) }),
    [readyStore, m],
  );
  const readingSettings = useMemo(
    () => (settings.pressExamples ? { pressExamples: true } : {}),
    [settings.pressExamples],
  );

  const skip = (e: Event) => {
    e.preventDefault();
    skipToText(main.current);
  };

  const origin = opened.origin;
  const firstHref = outlines[0] ? chapterRoute(outlines[0].slug) : '#/';
  const storeState = {
    lost,
    kind: status.kind,
    backend: status.kind === 'ready' ? status.backend : undefined,
    message,
  };
  return (
    <WordsContext.Provider value={words}>
      <RuntimesContext.Provider value={code ?? NO_RUNTIMES}>
        <RetryStorageContext.Provider value={storage}>
          <OutlinesContext.Provider value={places}>
            <SectionGroupsContext.Provider value={groupsOfSections}>
              <ReaderMarks
                store={readyStore}
                bookId={m.id}
                outlines={outlines}
                current={view ? undefined : current}
                section={section}
                now={now}
                replaceRoute={replaceRoute}
              >
                <div class={`app${tocOpen ? ' app--toc-open' : ''}`}>
                  <a class="skip-link" href="#main" onClick={skip}>
                    {words.t('app.skip')}
                  </a>
                  <header class="app-bar">
                    <button
                      type="button"
                      class="toc-toggle"
                      aria-expanded={tocOpen}
                      aria-controls="toc"
                      onClick={() => setTocOpen(!tocOpen)}
                    >
                      <span class="toc-toggle-icon" aria-hidden="true" />
                      <span class="toc-toggle-text">{words.t('app.contents')}</span>
                    </button>
                    <a class="book-title" href={firstHref}>
                      {m.title}
                    </a>
                    <div class="fenn-bar-end">
                      <BarMarks />
                      <BarReviewEntry session={readySession(status)} now={now} current={view === 'review'} />
                      {current && <ReadingModeControl mode={mode} onChange={setMode} place="bar" words={words} />}
                      <a
                        class="fenn-bar-link fenn-know-link"
                        href={viewRoute('progress')}
                        aria-current={view === 'progress' ? 'page' : undefined}
                      >
                        {words.t('app.whatYouKnow')}
                      </a>
                      {onLibrary && (
                        <button
                          type="button"
                          class="open-book library-button"
                          title={words.t('app.libraryTitle')}
                          onClick={onLibrary}
                        >
                          {words.t('app.library')}
                        </button>
                      )}
                    </div>
                  </header>
                  <div class="app-banners">
                    <WhatsNewBanner whatsNew={whatsNew} words={words} />
                    {origin.kind === 'package' && <PackageBanner verification={origin.verification} words={words} />}
                    <CapabilitiesBanner
                      missing={opened.missing}
                      titleOf={(file) => outlines.find((o) => o.chapter.file === file)?.title ?? file}
                      words={words}
                    />
                    <StoreBanners
                      state={storeState}
                      place={where.place}
                      restart={where.restart}
                      inApp={where.app}
                      words={words}
                    />
                  </div>
                  <nav id="toc" class="toc" aria-label={words.t('app.contents')}>
                    {current && <ReadingModeControl mode={mode} onChange={setMode} place="contents" words={words} />}
                    <div class="toc-settings">
                      <SettingsDialog
                        profile={profile}
                        storage={storage}
                        book={{ id: m.id, ...(m.audience ? { audience: m.audience } : {}) }}
                        class="open-book settings-button toc-settings-button"
                      />
                    </div>
                    <TocSeries manifest={m} line={before} open={seriesBefore?.open} words={words} />
                    <h2 class="toc-heading">{words.t('app.contents')}</h2>
                    <Contents groups={groups} current={current} section={section} words={words} />
                    <ul class="toc-chapters toc-views">
                      <li>
                        <a href={viewRoute('progress')} aria-current={view === 'progress' ? 'page' : undefined}>
                          {words.t('app.whatYouKnow')}
                        </a>
                      </li>
                    </ul>
                    <ContentsMarks />
                    {origin.kind === 'package' && (
                      <ThisBookNote file={origin.name} verification={origin.verification} words={words} />
                    )}
                  </nav>
                  <main id="main" class={paged ? 'page page--paged' : 'page'} ref={main}>
                    <ContentBoundary key={view ?? current?.slug ?? slug ?? ''}>
                      {view ? (
                        <RenderContext.Provider value={env}>
                          <ViewPage
                            view={view}
                            status={status.kind}
                            outlines={outlines}
                            bookId={m.id}
                            profile={profile}
                            storage={storage}
                            code={code}
                          />
                        </RenderContext.Provider>
                      ) : current ? (
                        <RenderContext.Provider value={env}>
                          <StoreContext.Provider value={workStore}>
                            <ReadingSettingsContext.Provider value={readingSettings}>
                              <PageTurn
                                enabled={paged}
                                outline={current}
                                at={section}
                                head={
                                  hasChapterHead(current, index === 0, before) && (
                                    <ChapterHead
                                      outline={current}
                                      part={partNumber}
                                      first={index === 0}
                                      line={before}
                                      open={seriesBefore?.open}
                                      words={words}
                                    />
                                  )
                                }
                                {...neighbours}
                                {...(printed ? { pages: printed } : {})}
                                onPage={onPage}
                              >
                                <ChapterMarks outline={current}>
                                  <ChapterView key={current.slug} outline={current} whole={section !== undefined} />
                                </ChapterMarks>
                              </PageTurn>
                              {!paged && (
                                <ChapterNav prev={outlines[index - 1]} next={outlines[index + 1]} words={words} />
                              )}
                            </ReadingSettingsContext.Provider>
                          </StoreContext.Provider>
                        </RenderContext.Provider>
                      ) : (
                        <NoSuchChapter slug={slug ?? ''} first={outlines[0]} words={words} />
                      )}
                    </ContentBoundary>
                  </main>
                </div>
              </ReaderMarks>
            </SectionGroupsContext.Provider>
          </OutlinesContext.Provider>
        </RetryStorageContext.Provider>
      </RuntimesContext.Provider>
    </WordsContext.Provider>
  );
}
