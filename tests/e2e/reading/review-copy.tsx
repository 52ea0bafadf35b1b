// The review copy's opening in the real window: the reader screen on the generated book of the
// review benchmark, with the review mode mounted beside it (a record of 500 threads) or without
// it (the anchor), timed until the screen is painted. With the mode, the probe also holds the
// parts of the opening: the reader screen's render, reading and checking the record, the panel's
// render, style and layout; and, after the timed opening, each step of the mounting alone.
import { render } from "preact";
import { readReviewRecord } from "../../../web/editorial/record";
import { nestsDeeperThan } from "../../../web/editorial/json-depth";
import { bookOutlines } from "../../../web/shell/book-outlines";
import { ReaderScreen } from "../../../web/shell/reader-screen";
import { FORMULA_FACES, loadFaces, TEXT_FACES } from "../../../web/shell/chapter-faces";
import { beforeFirstFrame, loadFirstFaces } from "../../../web/shell/first-frame";
import { mountReview, PANEL_MEASURE } from "../../../web/review-mode/review-mode";
import { buildThreads } from "../../../web/review-mode/threads";
import { MemoryStorage } from "../../../web/review-mode/test-fixtures";
import {
  BENCH_THREADS,
  benchBook,
  benchRecordText,
} from "../../../web/review-mode/bench/review-book";

const tick = () => new Promise((done) => setTimeout(done, 0));

async function until(test: () => boolean, what: string): Promise<void> {
  const end = performance.now() + 20_000;
  while (!test()) {
    if (performance.now() > end) throw new Error(`never happened: ${what}`);
    await tick();
  }
}

// The median of a step run a few times over, in milliseconds.
function timed(step: () => unknown, runs = 9): number {
  const took: number[] = [];
  for (let i = 0; i < runs; i++) {
    const t = performance.now();
    step();
    took.push(performance.now() - t);
  }
  return took.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

/** Opens the benchmark book with its record (`with`) or without it, until painted; gives the probe. */
export async function reviewCopyBench(
  app: HTMLElement,
  kind: string,
): Promise<Record<string, unknown>> {
  const withRecord = kind === "with";
  const raw = benchRecordText();
  history.replaceState(null, "", `${location.pathname}${location.search}#/motion`);
  // The faces load as the program's start loads them: the first screen's before its first render,
  // the chapter's own while the book is on its way.
  await beforeFirstFrame([loadFirstFaces(document.fonts)]);
  loadFaces(document, [...TEXT_FACES, ...FORMULA_FACES]);
  const opened = benchBook();
  const start = performance.now();
  render(<ReaderScreen opened={opened} />, app);
  const screen = performance.now() - start;
  let mounted = screen;
  let panel = screen;
  if (withRecord) {
    const element = () => document.getElementById("fenn-review");
    const ready = new Promise<void>((done) => {
      const observer = new MutationObserver(() => {
        if (element()?.hasAttribute("data-review-ready")) {
          panel = performance.now() - start;
          observer.disconnect();
          done();
        }
      });
      observer.observe(document.body, { attributes: true, subtree: true, attributeFilter: ["data-review-ready"] });
    });
    mountReview({ raw, book: opened, language: "en", profile: "bench", storage: new MemoryStorage() });
    mounted = performance.now() - start;
    await ready;
  }
  // Style and layout of what was drawn, asked for here so that they are timed as a part.
  const styled = performance.now();
  void document.body.offsetHeight;
  const layout = performance.now() - styled;
  await until(() => document.querySelector("main#main h1")?.textContent === "Chapter 1", "the chapter");
  const shown = performance.now() - start;
  // The screen is painted in the rendering step after the next frame's callbacks; a task posted
  // from that callback runs once the step is done.
  await new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0)));
  const firstPaint = performance.now() - start;
  const probe: Record<string, unknown> = {
    firstPaint,
    screen,
    shown,
    threads: document.querySelectorAll("#fenn-rv-panel [data-rv-thread]").length,
    layout,
    // From the style and layout asked for above to the frame painted: the frame's own work.
    paint: firstPaint - (styled - start) - layout,
  };
  if (!withRecord) return probe;
  probe.mounted = mounted - screen;
  probe.panel = panel - mounted;
  probe.panelRender = performance.getEntriesByName(PANEL_MEASURE).at(-1)?.duration ?? -1;
  // Each step of the mounting alone, on the warm page.
  const value = JSON.parse(raw);
  const record = readReviewRecord(value);
  if (!record.ok) throw new Error("the benchmark's record does not read");
  probe.steps = {
    depth: timed(() => nestsDeeperThan(raw)),
    parse: timed(() => JSON.parse(raw)),
    check: timed(() => readReviewRecord(value)),
    outlines: timed(() => bookOutlines(opened)),
    threads: timed(() => buildThreads(record.value, { key: "k", at: 0, comments: [], replies: [] }, "Ben")),
  };
  probe.total = BENCH_THREADS;
  return probe;
}
