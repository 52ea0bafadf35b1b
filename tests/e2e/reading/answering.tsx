// The answering test page: the sample's second chapter with the real exercise card over a real
// reader session on the memory store. It answers wrong, asks for a hint, answers right, writes
// three scratch rows, and with `runs` times keypress → preview painted and submit → verdict
// painted in this window; what it saw goes to `window.__probe`.
import { render } from "preact";
import { DEFAULT_WORDS } from "../../../web/i18n/catalogues";
import { WordsContext } from "../../../web/i18n/context";
import type { Chapter } from "../../../web/reader/package/book";
import { buildOutlines } from "../../../web/reader/pages/outlines";
import { ChapterView } from "../../../web/reader/pages/chapter-view";
import { PAGE_RENDERERS } from "../../../web/reader/pages/renderers";
import {
  DEFAULT_RENDER_ENV,
  RenderContext,
} from "../../../web/reader/render/context";
import { ReaderSession } from "../../../web/reader/session";
import { StoreContext } from "../../../web/reader/scratch/work-store";
import { MemoryStore } from "../../../web/records/store";
import sampleOne from "../../../web/reader/package/fixtures/first-steps/content/01-distance-and-time.json";
import sampleTwo from "../../../web/reader/package/fixtures/first-steps/content/02-average-speed.json";

const frame = () =>
  new Promise<number>((done) =>
    requestAnimationFrame(() =>
      requestAnimationFrame(() => done(performance.now())),
    ),
  );
const median = (xs: number[]) =>
  xs.length ? [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] : null;

async function until(test: () => boolean, ms = 5000, what = ""): Promise<void> {
  const end = performance.now() + ms;
  while (!test()) {
    if (performance.now() > end)
      throw new Error(
        `timed out waiting for ${what}: ${document.querySelector(".fenn-ex")?.outerHTML.slice(0, 1500)}`,
      );
    await new Promise((done) => setTimeout(done, 0));
  }
}

function type(input: HTMLInputElement, text: string): void {
  input.focus();
  input.value = text;
  input.dispatchEvent(
    new InputEvent("input", {
      bubbles: true,
      data: text.slice(-1),
      inputType: "insertText",
    }),
  );
}

/** Draws the chapter with the card, runs the learner's steps and fills `window.__probe`. */
export async function answeringPage(
  app: HTMLElement,
  params: URLSearchParams,
): Promise<unknown> {
  const store = new MemoryStore();
  const chapters = [sampleOne, sampleTwo] as Chapter[];
  const session = await ReaderSession.open({
    bookId: "first-steps",
    version: "1.0.0",
    // The exercise opens at once: the test is about answering, not about checkpoints.
    graph: {
      concepts: {
        "distance-time": { title: "Distance and time" },
        "average-speed": { title: "Average speed" },
      },
    },
    chapters,
    store,
    clock: () => Date.now(),
    graders: {},
    codeGraders: {},
  });
  const outline = buildOutlines(
    chapters,
    ["review", "progress"],
    undefined,
    undefined,
    1,
  )[1];
  const env = {
    ...DEFAULT_RENDER_ENV,
    renderers: PAGE_RENDERERS,
    session: { session, backend: "memory", now: () => Date.now(), inApp: true },
  };
  render(
    <WordsContext.Provider value={DEFAULT_WORDS}>
      <StoreContext.Provider value={{ store, bookId: "first-steps" }}>
        <RenderContext.Provider value={env}>
          <main class="page">
            <ChapterView outline={outline} />
          </main>
        </RenderContext.Provider>
      </StoreContext.Provider>
    </WordsContext.Provider>,
    app,
  );
  await document.fonts.ready;
  const card = () =>
    document.querySelector(
      '.fenn-ex[data-exercise-id="runner-speed"]',
    ) as HTMLElement;
  const input = () =>
    document.getElementById(
      "exercise-runner-speed-speed-input",
    ) as HTMLInputElement;
  const preview = () =>
    document.getElementById("exercise-runner-speed-speed-preview")!;
  const verdict = () =>
    document.getElementById("exercise-runner-speed-speed-verdict");
  const form = () => card().querySelector("form") as HTMLFormElement;
  await until(() => !!input());

  const runs = Number(params.get("runs") ?? 0);
  const keyToPreview: number[] = [];
  const submitToVerdict: number[] = [];
  for (let run = 0; run < runs; run++) {
    let t = performance.now();
    type(input(), `${run + 6} m/s`);
    await until(
      () => preview().textContent!.startsWith("Reads as"),
      5000,
      "the preview",
    );
    keyToPreview.push((await frame()) - t);
    t = performance.now();
    form().requestSubmit();
    await until(
      () =>
        !!verdict() &&
        !verdict()!.classList.contains("fenn-verdict--stale") &&
        verdict()!.textContent !== "",
      5000,
      "the verdict",
    );
    submitToVerdict.push((await frame()) - t);
  }

  if (runs > 0)
    return {
      runs,
      keyToPreview: median(keyToPreview),
      submitToVerdict: median(submitToVerdict),
    };

  type(input(), "4 m/s");
  form().requestSubmit();
  await until(() => verdict()?.getAttribute("data-status") === "fail");
  const wrong = verdict()!.textContent;
  (
    card().querySelector(
      '.fenn-ex-actions button:not([type="submit"]):not([data-action])',
    ) as HTMLButtonElement | null
  )?.click();
  await until(() => !!document.getElementById("exercise-runner-speed-hint-0"));
  const toggle = card().querySelector(".fenn-work-toggle") as HTMLButtonElement;
  if (toggle.getAttribute("aria-expanded") === "false") toggle.click();
  await until(() => !!card().querySelector(".fenn-work-input"));
  const rows = ["d = 100 m", "t = 20 s", "v = d / t"];
  const paste = new ClipboardEvent("paste", {
    bubbles: true,
    cancelable: true,
    clipboardData: new DataTransfer(),
  });
  paste.clipboardData!.setData("text/plain", rows.join("\n"));
  (card().querySelector(".fenn-work-input") as HTMLInputElement).dispatchEvent(
    paste,
  );
  await until(() => card().querySelectorAll(".fenn-work-input").length === 3);
  const rowTexts = [
    ...card().querySelectorAll<HTMLInputElement>(".fenn-work-input"),
  ].map((i) => i.value);
  type(input(), "5 m/s");
  await frame();
  const shot = params.get("shot");
  if (shot !== "passed") {
    card().scrollIntoView({ block: "start" });
    await frame();
    return { wrong, rows: rowTexts, state: card().getAttribute("data-state") };
  }
  form().requestSubmit();
  await until(() => card().getAttribute("data-state") === "passed");
  await new Promise((done) => setTimeout(done, 900));
  const saved = await store.loadWorking("first-steps", "runner-speed", 0);
  const attempts = await store.listAttempts("first-steps", "runner-speed");
  card().scrollIntoView({ block: "start" });
  await frame();
  return {
    wrong,
    rows: rowTexts,
    saved: saved?.lines ?? [],
    attempts: attempts.map((a) => a.status),
    focused: document.activeElement?.id ?? "",
    state: card().getAttribute("data-state"),
  };
}
