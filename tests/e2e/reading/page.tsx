// The reading test page: the real content renderer, style sheets and faces in a real
// WebKitGTK window. It draws one chapter in a frame like the reading screen's, or a long
// generated chapter for the timing, and answers the test's questions through `window.__probe`.
import { render } from 'preact';
import { DEFAULT_WORDS } from '../../../web/i18n/catalogues';
import { WordsContext } from '../../../web/i18n/context';
import type { Chapter } from '../../../web/reader/package/book';
import type { ContentNode } from '../../../web/reader/package/content';
import { childNodes } from '../../../web/reader/package/content';
import { BlockFrame } from '../../../web/reader/controls/block-frame';
import { ChapterView } from '../../../web/reader/pages/chapter-view';
import { GateBlock } from '../../../web/reader/pages/gate-block';
import { buildOutlines } from '../../../web/reader/pages/outlines';
import { DEFAULT_RENDER_ENV, RenderContext, type NodeProps } from '../../../web/reader/render/context';
import { NodeList } from '../../../web/reader/render/nodes';
import { addStyleSheet } from '../../../web/styles/sheets';
import { longChapter } from '../../../web/reader/render/bench/long-chapter';
import sampleOne from '../../../web/reader/package/fixtures/first-steps/content/01-distance-and-time.json';
import sampleTwo from '../../../web/reader/package/fixtures/first-steps/content/02-average-speed.json';
import showcase from './showcase.json';
import { MemoryStore } from '../../../web/records/store';
import { MarksMargin } from '../../../web/reader/marks/margin';
import { MarksState } from '../../../web/reader/marks/marks-state';
import { passages } from '../../../web/reader/marks/passages';
import { conceptPlaces, OutlinesContext } from '../../../web/reader/pages/concept-places';
import { PAGE_RENDERERS } from '../../../web/reader/pages/renderers';
import { SessionKnowledgePage } from '../../../web/reader/pages/session-knowledge';
import { SessionReviewPage } from '../../../web/reader/pages/session-review';
import { CHAPTERS } from '../../../web/reader/session/testing/book';
import { BOOK_GRAPH, openTestBook, passCheckpoint } from '../../../web/reader/pages/testing/session-book';
import { answeringPage } from './answering';
import { figuresPage } from './figures';
import { reviewCopyBench } from './review-copy';
import { PageEngine } from '../../../web/reader/paging/page-engine';

declare global {
  interface Window {
    __probe?: unknown;
  }
}

// Stand-ins for the exercise card, which this page does not test: the block and its prose.
function ExerciseStandIn({ node }: NodeProps) {
  const prose = childNodes(node).filter((c) => !c.type.startsWith('fenn:'));
  return (
    <BlockFrame kind="exercise" id={`exercise-${String(node.id)}`} label={DEFAULT_WORDS.t('exercise.label', { number: String(node.enumerator) })}>
      <NodeList nodes={prose} />
    </BlockFrame>
  );
}

function GateStandIn({ node }: NodeProps) {
  return (
    <GateBlock
      node={node}
      hasSession
      snapshot={{
        id: String(node.id),
        chapter: '02-average-speed',
        passed: false,
        certifies: [{ id: 'average-speed', title: 'Average speed', state: 'open' }],
        required: 1,
        counted: [],
        uncovered: [{ id: 'average-speed', title: 'Average speed' }],
        missed: [],
        covering: ['runner-speed'],
        explanation: ['Pass 1 more exercise (0 of 1 so far).'],
      }}
      facts={{
        exercise: () => ({ chapter: '02-average-speed', number: '1' }),
        nowOpen: [],
        reread: [],
        now: 0,
        exerciseHref: (id) => `#exercise-${id}`,
      }}
    />
  );
}

const params = new URLSearchParams(location.search);
const root = document.documentElement;
// The level's target size is set by script, as the settings do.
const TARGETS: Record<string, number> = { young: 52, child: 44, teen: 40, adult: 36 };
if (params.get('level')) {
  root.setAttribute('data-level', params.get('level')!);
  root.style.setProperty('--fenn-target', `${TARGETS[params.get('level')!] ?? 36}px`);
}
if (params.get('theme')) root.setAttribute('data-theme', params.get('theme')!);
if (params.get('css')) addStyleSheet(document, 'fenn-probe-extra', params.get('css')!);

const chapters: Record<string, Chapter> = {
  one: sampleOne as Chapter,
  two: sampleTwo as Chapter,
  showcase: showcase as Chapter,
};
function ExploreStandIn({ node }: NodeProps) {
  return (
    <BlockFrame kind="explore" id={`explore-${String(node.id)}`} label="Explore">
      <NodeList nodes={childNodes(node)} />
    </BlockFrame>
  );
}

const renderers = { 'fenn:exercise': ExerciseStandIn, 'fenn:gate': GateStandIn, 'fenn:explore': ExploreStandIn };

const text = (value: string) => ({ type: 'text', value });
const para = (...children: ContentNode[]) => ({ type: 'paragraph', children }) as ContentNode;
// Passages after blocks that show no passage where they stand: a footnote's definition, a target
// label (an empty span) and an explore block between two questioned paragraphs.
const afterNotes = {
  file: 'chapters/09-sound.md',
  children: [
    { type: 'heading', depth: 1, children: [text('The speed of sound')] },
    para(text('Sound covers about 343 metres each second in air'), { type: 'footnoteReference', identifier: 'air' } as ContentNode, text('.')),
    { type: 'footnoteDefinition', identifier: 'air', children: [para(text('At 20 °C; warmer air carries it faster.'))] },
    { type: 'mystTarget', label: 'echo-time' },
    para(text('Shout at a cliff 170 metres away and the echo comes back in about one second: the sound goes there and back.')),
    { type: 'fenn:explore', id: 'echo', children: [para(text('Move the cliff and watch the echo time change.'))] },
    para(text('Twice the distance takes twice the time, as long as the air stays the same.')),
  ],
} as unknown as Chapter;


function frame(chapter: Chapter, index: number) {
  const outlines = buildOutlines(Object.values(chapters), ['review', 'progress'], undefined, undefined, 1);
  const outline = chapter === chapters.showcase ? outlines[2] : outlines[index];
  return (
    <div class="app">
      <header class="app-bar">
        <button type="button" class="toc-toggle">
          <span class="toc-toggle-icon" aria-hidden="true" />
          <span class="toc-toggle-text">Contents</span>
        </button>
        <span class="book-title">First Steps</span>
        <button type="button" class="open-book">Library</button>
      </header>
      <nav class="toc" aria-label="Contents">
        <p class="toc-heading">Contents</p>
        {outlines.map((o) => (
          <a class="toc-chapter" href={`#/${o.slug}`} aria-current={o === outline ? 'page' : undefined} key={o.slug}>
            <span class="toc-number">{o.number}</span>
            {o.title}
          </a>
        ))}
      </nav>
      <main class="page">
        <header class="chapter-head">
          <p class="chapter-eyebrow">{outline.number === undefined ? '' : DEFAULT_WORDS.t('chapter.name', { n: outline.number })}</p>
        </header>
        <ChapterView outline={outline} />
        {params.get('level') ? (
          <button type="button" class="probe-button">
            Check
          </button>
        ) : null}
      </main>
    </div>
  );
}

function probe() {
  const css = getComputedStyle(root);
  const token = (name: string) => css.getPropertyValue(name).trim();
  const button = document.querySelector('.probe-button') as HTMLElement;
  return {
    scheme: matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light',
    width: innerWidth,
    tokens: Object.fromEntries(['--fenn-paper', '--fenn-ink', '--fenn-accent', '--fenn-step-4', '--fenn-bleed', '--fenn-measure'].map((n) => [n, token(n)])),
    background: getComputedStyle(document.body).backgroundColor,
    fontSize: css.fontSize,
    buttonHeight: button ? button.getBoundingClientRect().height : null,
    tocShown: getComputedStyle(document.querySelector('.toc')!).display !== 'none',
    toggleShown: getComputedStyle(document.querySelector('.toc-toggle')!).display !== 'none',
    fonts: [...document.fonts].filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '')),
    mathErrors: document.querySelectorAll('[data-tex-error], .fenn-math--error').length,
    maths: document.querySelectorAll('.fenn-math').length,
  };
}

let clicks = 0;

const nextPaint = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

/**
 * Paging the long chapter (kind "pages": the engine measures every block, breaks the pages and
 * shows the first, then 20 page turns), or its anchor (kind "anchor": the same blocks laid out at
 * their real size and every box read once). Both start from the chapter drawn whole and painted.
 */
async function pagingBench(app: HTMLElement, kind: string, blocks: number, formulas: number) {
  const outline = buildOutlines([longChapter(blocks, formulas)], ['review', 'progress'], undefined, undefined, 1)[0];
  await document.fonts.ready;
  render(
    <WordsContext.Provider value={DEFAULT_WORDS}>
      <RenderContext.Provider value={{ ...DEFAULT_RENDER_ENV, renderers }}>
        <main class="page page--paged">
          <div class="fenn-pages" id="paged">
            <ChapterView outline={outline} whole />
          </div>
        </main>
      </RenderContext.Provider>
    </WordsContext.Provider>,
    app,
  );
  // Formulas past the first screen are typeset in slices after the first paint: wait for all.
  while (document.querySelector('.fenn-math--pending')) await nextPaint();
  await nextPaint();
  const root = document.getElementById('paged')!;
  const article = root.querySelector('.fenn-chapter')!;
  if (kind === 'anchor') {
    const start = performance.now();
    const style = document.createElement('style');
    style.textContent = '#paged .fenn-chapter > * { content-visibility: visible; }';
    document.head.appendChild(style);
    let sum = 0;
    for (const el of article.children) sum += el.getBoundingClientRect().height;
    const measured = performance.now() - start;
    await nextPaint();
    return { measured, painted: performance.now() - start, blocks: article.children.length, height: Math.round(sum) };
  }
  const engine = new PageEngine(root);
  const start = performance.now();
  engine.enable(0);
  const paginated = performance.now() - start;
  await nextPaint();
  const painted = performance.now() - start;
  const count = engine.info().count;
  const turns: number[] = [];
  const turnsPainted: number[] = [];
  for (let i = 0; i < 20; i++) {
    const t = performance.now();
    engine.turn(i < 10 ? 1 : -1);
    turns.push(performance.now() - t);
    await nextPaint();
    turnsPainted.push(performance.now() - t);
  }
  const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
  return {
    paginated,
    painted,
    pages: count,
    blocks: article.children.length,
    turn: median(turns),
    turnPainted: median(turnsPainted),
    shown: engine.info().index,
  };
}

async function main() {
  const app = document.getElementById('app')!;
  const chapterName = params.get('chapter') ?? 'two';
  if (params.get('answering')) {
    window.__probe = await answeringPage(app, params);
    document.title = 'ready';
    return;
  }
  if (params.get('figures')) {
    window.__probe = await figuresPage(app, params).catch((e: unknown) => ({ failed: String(e) }));
    document.title = 'ready';
    return;
  }
  if (params.get('reviewcopy')) {
    window.__probe = await reviewCopyBench(app, params.get('reviewcopy')!);
    document.title = 'ready';
    return;
  }
  if (params.get('paging')) {
    window.__probe = await pagingBench(app, params.get('paging')!, Number(params.get('blocks') ?? 300), Number(params.get('formulas') ?? 200));
    document.title = 'ready';
    return;
  }
  if (params.get('bench')) {
    const blocks = Number(params.get('blocks') ?? 300);
    const formulas = Number(params.get('formulas') ?? 200);
    const outline = buildOutlines([longChapter(blocks, formulas)], ['review', 'progress'], undefined, undefined, 1)[0];
    await document.fonts.ready;
    const chapter = (
      <WordsContext.Provider value={DEFAULT_WORDS}>
        <RenderContext.Provider value={{ ...DEFAULT_RENDER_ENV, renderers }}>
          <main class="page">
            <ChapterView outline={outline} />
          </main>
        </RenderContext.Provider>
      </WordsContext.Provider>
    );
    // The anchor: the same chapter drawn beforehand outside the document, so that only the
    // browser's own work on that markup (style, layout, paint) is timed.
    const ready = params.get('bench') === 'anchor' ? document.createElement('div') : null;
    if (ready) render(chapter, ready);
    const start = performance.now();
    if (ready) app.append(...ready.childNodes);
    else render(chapter, app);
    const rendered = performance.now() - start;
    let framed = 0;
    // The chapter is painted in the rendering step right after the next frame's callbacks; a task
    // posted from that callback runs once the step is done, before the later parts are drawn.
    await new Promise((resolve) =>
      requestAnimationFrame(() => {
        framed = performance.now() - start;
        setTimeout(resolve, 0);
      }),
    );
    const firstPaint = performance.now() - start;
    // A long chapter comes in parts: wait for the last one before counting its formulas.
    const article = document.querySelector('.fenn-chapter')!;
    while (article.children.length < outline.chapter.children.length) await new Promise((resolve) => setTimeout(resolve, 20));
    window.__probe = {
      rendered,
      framed,
      firstPaint,
      whole: performance.now() - start,
      blocks: article.children.length,
      maths: document.querySelectorAll('.fenn-math').length,
    };
    document.title = 'ready';
    return;
  }
  if (params.get('view')) {
    await sessionView(app, params.get('view')!);
    return;
  }
  if (params.get('marks')) {
    // Two open questions on one paragraph, in the margin of the sample chapter.
    // With `marks=after`, one question on each paragraph after the footnote and after the explore.
    const after = params.get('marks') === 'after';
    const outline = buildOutlines([after ? afterNotes : chapters.two], ['review', 'progress'], undefined, undefined, 1)[0];
    const marks = new MarksState({ store: new MemoryStore(), bookId: 'first-steps', outlines: [outline], now: () => 1, words: DEFAULT_WORDS });
    await marks.load();
    const list = passages(outline);
    const asked = after ? list.filter((p) => p.kind === 'paragraph').slice(1) : [list[1]];
    const para = asked[0];
    await marks.addQuestion(outline, para, 'Why divide?');
    if (after) await marks.addQuestion(outline, asked[1], 'Does the air matter?');
    else await marks.addQuestion(outline, para, '');
    render(
      <WordsContext.Provider value={DEFAULT_WORDS}>
        <RenderContext.Provider value={{ ...DEFAULT_RENDER_ENV, renderers }}>
          <main class="page">
            <MarksMargin
              marks={marks}
              outline={outline}
              highlight={params.get('hover') ? undefined : para.index}
              onOpen={() => undefined}
              onAsk={() => undefined}
            >
              <ChapterView outline={outline} />
            </MarksMargin>
          </main>
        </RenderContext.Provider>
      </WordsContext.Provider>,
      app,
    );
    await document.fonts.ready;
    await new Promise((resolve) => setTimeout(resolve, 600));
    if (params.get('hover')) {
      // A mouse resting on the questioned paragraph offers the dashed "?" below its markers. The
      // display's own pointer may rest on another passage: that one is offered then, as it should.
      const target = document.querySelector('.fenn-chapter > p')!;
      target.dispatchEvent(new PointerEvent('pointerover', { pointerType: 'mouse', bubbles: true }));
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    const hovering = document.querySelector('.fenn-marks-hover');
    const hover = hovering?.getBoundingClientRect();
    const column = document.querySelector('.fenn-chapter')!.getBoundingClientRect();
    const paragraph = document.querySelector('.fenn-chapter > p')!.getBoundingClientRect();
    const markers = [...document.querySelectorAll('.fenn-marks-margin .fenn-marks-marker')].map((m) => m.getBoundingClientRect());
    const outlined = document.querySelector('.fenn-marks-outline')?.getBoundingClientRect();
    const paragraphs = [...document.querySelectorAll('.fenn-chapter > p')].map((p) => {
      const r = p.getBoundingClientRect();
      return { top: r.top, height: r.height };
    });
    window.__probe = {
      columnRight: column.right,
      paragraphs,
      paragraph: { top: paragraph.top, height: paragraph.height, left: paragraph.left, width: paragraph.width },
      markers: markers.map((m) => ({ left: m.left, top: m.top, width: m.width })),
      outline: outlined && { top: outlined.top, left: outlined.left, width: outlined.width, height: outlined.height },
      hover: hover && { left: hover.left, top: hover.top, width: hover.width },
      hoverPassage: hovering ? Number(hovering.getAttribute('data-passage')) : null,
      questioned: para.index,
    };
    document.title = 'ready';
    return;
  }
  const index = Object.keys(chapters).indexOf(chapterName);
  render(
    <WordsContext.Provider value={DEFAULT_WORDS}>
      <RenderContext.Provider value={{ ...DEFAULT_RENDER_ENV, renderers }}>{frame(chapters[chapterName], index)}</RenderContext.Provider>
    </WordsContext.Provider>,
    app,
  );
  // Each reader sheet is added once by its id, however often a module asks.
  addStyleSheet(document, 'fenn-probe-styles', '.fenn-probe{}');
  addStyleSheet(document, 'fenn-probe-styles', '.fenn-probe{}');
  await document.fonts.ready;
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  if (params.get('links')) {
    // The page itself trying to leave may not navigate; the test then clicks the external link.
    location.href = 'https://example.org/elsewhere';
    document.addEventListener('click', () => (clicks += 1), true);
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  document.querySelector('a.fenn-link--external')?.scrollIntoView({ block: 'center' });
  const link = document.querySelector('a.fenn-link--external')?.getBoundingClientRect();
  window.__probe = {
    ...probe(),
    sheetsById: document.querySelectorAll('#fenn-probe-styles').length,
    at: location.href,
    get clicks() {
      return clicks;
    },
    link: link && { x: link.left + link.width / 2, y: link.top + link.height / 2 },
  };
  document.title = 'ready';
}

/** The review or knowledge page over a real reader session on the memory store, after a checkpoint. */
async function sessionView(app: HTMLElement, view: string) {
  const { session, clock } = await openTestBook();
  clock.now = (await passCheckpoint(session)) + 60_000;
  session.refresh();
  const outlines = buildOutlines(CHAPTERS, ['review', 'progress'], undefined, undefined, 1);
  const links = {
    review: '#/review',
    progress: '#/progress',
    chapter: (o: { slug: string }, anchor?: string) => `#/${o.slug}${anchor ? `/${anchor}` : ''}`,
  };
  const env = {
    ...DEFAULT_RENDER_ENV,
    renderers: PAGE_RENDERERS,
    session: { session, backend: 'memory', now: clock.read, inApp: true },
    book: { id: 'book', title: 'Test', version: '1.0.0', concepts: BOOK_GRAPH.concepts },
  };
  render(
    <WordsContext.Provider value={DEFAULT_WORDS}>
      <RenderContext.Provider value={env}>
        <OutlinesContext.Provider value={{ sections: conceptPlaces(outlines, BOOK_GRAPH), href: links.chapter, outlines }}>
          <main class="page">
            {view === 'know' ? (
              <SessionKnowledgePage store="open" outlines={outlines} links={links} />
            ) : (
              <SessionReviewPage store="open" outlines={outlines} links={links} />
            )}
          </main>
        </OutlinesContext.Provider>
      </RenderContext.Provider>
    </WordsContext.Provider>,
    app,
  );
  const until = async (test: () => unknown) => {
    for (let i = 0; i < 200 && !test(); i++) await new Promise((resolve) => setTimeout(resolve, 20));
  };
  const button = (text: string) => [...document.querySelectorAll('button')].find((b) => b.textContent === text);
  if (view !== 'know') await until(() => document.querySelector('[data-review="active"]'));
  if (view === 'review-answered' || view === 'review-done') {
    button('I don’t remember')?.click();
    await until(() => document.querySelector('[data-rating]'));
  }
  if (view === 'review-done') {
    await new Promise((resolve) => setTimeout(resolve, 50));
    button('Finish the review')?.click();
    await until(() => document.querySelector('[data-review="finished"]'));
  }
  await document.fonts.ready;
  await new Promise((resolve) => setTimeout(resolve, 300));
  window.scrollTo(0, 0);
  window.__probe = {
    review: document.querySelector('[data-review]')?.getAttribute('data-review') ?? null,
    know: document.querySelectorAll('.fenn-know-concepts li').length,
    text: document.querySelector('main')!.textContent,
  };
  document.title = 'ready';
}

main().catch((e) => {
  window.__probe = { failed: String(e) };
  document.title = 'ready';
});
