// The figures test page: the number line and the plane the answer fields draw, and a function
// plot of three curves that follow its marker, in the real window. `figures=drag` times a drag of
// each figure's marker, pointer move → frame painted, beside a bare SVG circle moved by the same
// moves; `figures=save` makes the plane's SVG and PNG files as
// a learner's save would, for the test to read back with a second renderer. What it saw goes to
// `window.__probe`.
import { DEFAULT_WORDS } from "../../../web/i18n/catalogues";
import { figureFile } from "../../../web/reader/figures/save-figure";
import {
  createLinesView,
  type LinesView,
} from "../../../web/reader/figures/lines-view";
import type { LinesOverlay } from "../../../web/reader/figures/lines-parts";
import {
  createPlane,
  type Plane,
  type SceneItem,
} from "../../../web/reader/figures/plane";
import { renderTexInto } from "../../../web/reader/answering/plane-marker";
import { sampleForPlot } from "../../../web/reader/figures/curves";
import {
  createPlot,
  type Plot,
  type PlotCurve,
} from "../../../web/reader/figures/plot";
import type { LinesFigure } from "../../../web/reader/views/figure-model";

// The sample's tortoise line: metres from 0 to 3 in quarters.
const LINE: LinesFigure = {
  kind: "line",
  axes: [{ lo: 0, hi: 3 }],
  fractions: 4,
  items: [],
};
// The sample's walker plane, with a few labelled points so the labels are laid out on every move.
const PLANE_VIEW = { xmin: -1, xmax: 8, ymin: -1, ymax: 5 };
const PLANE_SCENE: readonly SceneItem[] = [
  { id: "two", kind: "point", at: { x: 2, y: 1 }, label: "after 2 s" },
  { id: "four", kind: "point", at: { x: 4, y: 2 }, label: "after 4 s" },
  {
    id: "walk",
    kind: "segment",
    from: { x: 0, y: 0 },
    to: { x: 8, y: 4 },
    dashed: true,
  },
];

const nextTask = () =>
  new Promise<number>((done) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => done(performance.now());
    channel.port2.postMessage(0);
  });
const frame = () =>
  new Promise<void>((done) => requestAnimationFrame(() => done()));

function percentile(xs: readonly number[], p: number): number {
  const sorted = [...xs].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function pointer(type: string, x: number, y: number): PointerEvent {
  return new PointerEvent(type, {
    bubbles: true,
    cancelable: true,
    composed: true,
    pointerId: 7,
    pointerType: "mouse",
    isPrimary: true,
    button: type === "pointermove" ? -1 : 0,
    buttons: type === "pointerup" ? 0 : 1,
    clientX: x,
    clientY: y,
  });
}

const centre = (e: Element) => {
  const r = e.getBoundingClientRect();
  return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
};

/**
 * One drag of `runs` moves: each move is sent at the start of an animation frame, as the engine
 * sends pointer moves, and timed until the task after that frame's rendering (the frame painted).
 */
async function timeDrag(
  target: () => Element,
  runs: number,
  dx: (k: number) => number,
  dy: (k: number) => number,
  parts?: { handler: number[]; layout: number[] },
) {
  const start = centre(target());
  target().dispatchEvent(pointer("pointerdown", start.x, start.y));
  await frame();
  const times: number[] = [];
  for (let k = 0; k < runs; k++) {
    const took = await new Promise<number>((done) =>
      requestAnimationFrame(() => {
        const t = performance.now();
        // A figure that redraws replaces its shapes; the move goes to what is under the pointer now.
        target().dispatchEvent(
          pointer("pointermove", start.x + dx(k), start.y + dy(k)),
        );
        if (parts) {
          // Where the move's time goes: its handlers, then the style and layout they left.
          const handled = performance.now();
          document.documentElement.getBoundingClientRect();
          parts.handler.push(handled - t);
          parts.layout.push(performance.now() - handled);
        }
        void nextTask().then((end) => done(end - t));
      }),
    );
    times.push(took);
  }
  const last = target();
  last.dispatchEvent(
    pointer("pointerup", start.x + dx(runs - 1), start.y + dy(runs - 1)),
  );
  return times;
}

function mountLine(host: HTMLElement): {
  view: LinesView;
  at: () => number | undefined;
} {
  let overlay: LinesOverlay = { position: { at: 0 } };
  let at: number | undefined;
  // The answer field's loop: a moved marker becomes the draft, and the draft the figure's overlay.
  const view = createLinesView(host, {
    figure: LINE,
    overlay,
    label: "The tortoise after 5 s",
    words: DEFAULT_WORDS,
    onPosition: (value) => {
      at = value as number;
      overlay = { position: { at } };
      view.update({ overlay });
    },
  });
  return { view, at: () => at };
}

function mountPlane(host: HTMLElement): { plane: Plane; at: () => unknown } {
  let at: unknown;
  const plane = createPlane(host, {
    view: PLANE_VIEW,
    scene: PLANE_SCENE,
    label: "The walker after 6 s",
    words: DEFAULT_WORDS,
    renderMath: renderTexInto,
    handles: [
      { id: "answer", kind: "marker", value: { x: 0, y: 0 }, label: "walker" },
    ],
    onChange: (_id, value) => {
      at = value;
    },
  });
  return { plane, at: () => at };
}

const PLOT_Y = { lo: -4, hi: 4 };
/** Three curves that move with the marker's value a, sampled as the plot samples them. */
const curvesAt = (a: number): PlotCurve[] =>
  [
    (x: number) => a * Math.sin(x),
    (x: number) => Math.cos(a * x),
    (x: number) => (x - a) ** 2 / 4 - 2,
  ].map((f, i) => ({
    id: `c${i}`,
    label: `f${i}`,
    series: i,
    segments: sampleForPlot(f, -5, 5, PLOT_Y),
  }));

/** A function plot whose three curves are sampled again and redrawn on every move of its marker. */
function mountPlot(host: HTMLElement): { plot: Plot; at: () => unknown } {
  let at: number | undefined;
  const plot: Plot = createPlot(host, {
    x: { name: "x", lo: -5, hi: 5 },
    y: { name: "y", lo: PLOT_Y.lo, hi: PLOT_Y.hi },
    curves: curvesAt(1),
    marker: { id: "a", label: "a", value: 1, min: -5, max: 5, step: 0.01 },
    markerCurve: "c0",
    words: DEFAULT_WORDS,
    renderMath: renderTexInto,
    onChange: (_id, value) => {
      at = value;
      plot.update({
        curves: curvesAt(value),
        markerY: value * Math.sin(value),
        markerCurve: "c0",
      });
    },
  });
  return { plot, at: () => at };
}

function mountAnchor(host: HTMLElement): SVGCircleElement {
  const ns = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(ns, "svg");
  svg.setAttribute("viewBox", "0 0 480 320");
  svg.setAttribute("width", "480");
  svg.setAttribute("height", "320");
  const circle = document.createElementNS(ns, "circle");
  circle.setAttribute("cx", "40");
  circle.setAttribute("cy", "160");
  circle.setAttribute("r", "8");
  svg.append(circle);
  let dragging = false;
  circle.addEventListener("pointerdown", () => (dragging = true));
  circle.addEventListener("pointerup", () => (dragging = false));
  circle.addEventListener("pointermove", (e) => {
    if (!dragging) return;
    const r = svg.getBoundingClientRect();
    circle.setAttribute("cx", String(e.clientX - r.left));
    circle.setAttribute("cy", String(e.clientY - r.top));
  });
  host.append(svg);
  return circle;
}

function box(app: HTMLElement, width: number): HTMLElement {
  const host = document.createElement("div");
  host.style.width = `${width}px`;
  host.style.margin = "16px";
  app.append(host);
  return host;
}

async function dragBench(
  app: HTMLElement,
  runs: number,
  split: boolean,
): Promise<unknown> {
  const line = mountLine(box(app, 520));
  const plane = mountPlane(box(app, 520));
  const plot = mountPlot(box(app, 520));
  const anchor = mountAnchor(box(app, 520));
  await document.fonts.ready;
  await frame();
  await frame();
  // A back-and-forth sweep: each move changes the value, so every frame has work in it.
  const sweep = (span: number) => (k: number) =>
    (k % 40 < 20 ? k % 20 : 20 - (k % 20)) * (span / 20);
  const times = {
    line: [] as number[],
    plane: [] as number[],
    plot: [] as number[],
    anchor: [] as number[],
  };
  const parts = (): { handler: number[]; layout: number[] } | undefined =>
    split ? { handler: [], layout: [] } : undefined;
  const split3 = {
    line: parts(),
    plane: parts(),
    plot: parts(),
    anchor: parts(),
  };
  // Interleaved in rounds, so the machine's load falls on all three alike.
  for (let round = 0; round < 4; round++) {
    times.anchor.push(
      ...(await timeDrag(
        () => anchor,
        runs / 4,
        sweep(300),
        () => 0,
        split3.anchor,
      )),
    );
    times.line.push(
      ...(await timeDrag(
        () => line.view.element.querySelector('[data-drag="position"]')!,
        runs / 4,
        sweep(300),
        () => 0,
        split3.line,
      )),
    );
    times.plane.push(
      ...(await timeDrag(
        () => plane.plane.svg.querySelector('[data-handle="answer"]')!,
        runs / 4,
        sweep(300),
        (k) => -sweep(150)(k),
        split3.plane,
      )),
    );
    times.plot.push(
      ...(await timeDrag(
        () => plot.plot.svg.querySelector(".fenn-plot-marker")!,
        runs / 4,
        sweep(300),
        () => 0,
        split3.plot,
      )),
    );
  }
  const mean = (xs: readonly number[]) =>
    xs.reduce((a, b) => a + b, 0) / Math.max(1, xs.length);
  const sum = (xs: number[], kind: keyof typeof split3) => ({
    median: percentile(xs, 0.5),
    p95: percentile(xs, 0.95),
    n: xs.length,
    // The clock counts whole milliseconds: means of many moves show what medians round away.
    mean: mean(xs),
    ...(split3[kind]
      ? {
          handlerMean: mean(split3[kind].handler),
          layoutMean: mean(split3[kind].layout),
          handlerP95: percentile(split3[kind].handler, 0.95),
        }
      : {}),
  });
  return {
    line: sum(times.line, "line"),
    plane: sum(times.plane, "plane"),
    plot: sum(times.plot, "plot"),
    anchor: sum(times.anchor, "anchor"),
    lineAt: line.at(),
    planeAt: plane.at(),
    plotAt: plot.at(),
  };
}

function base64(bytes: Uint8Array): string {
  let s = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}

async function saveFiles(app: HTMLElement): Promise<unknown> {
  const plane = mountPlane(box(app, 480));
  plane.plane.setHandles([
    { id: "answer", kind: "marker", value: { x: 6, y: 3 }, label: "walker" },
  ]);
  await document.fonts.ready;
  await frame();
  const request = {
    svg: plane.plane.svg,
    title: "Walker's graph: 6 s",
    background: "#ffffff",
  };
  const svg = await figureFile({ ...request, format: "svg" }, DEFAULT_WORDS);
  const png = await figureFile({ ...request, format: "png" }, DEFAULT_WORDS);
  const rect = plane.plane.svg.getBoundingClientRect();
  return {
    svg: {
      name: svg.name,
      type: svg.type,
      text: new TextDecoder().decode(svg.bytes),
    },
    png: { name: png.name, type: png.type, base64: base64(png.bytes) },
    drawn: { width: Math.round(rect.width), height: Math.round(rect.height) },
  };
}

/** Runs the page's figure mode (`drag` or `save`) and answers what it saw. */
export async function figuresPage(
  app: HTMLElement,
  params: URLSearchParams,
): Promise<unknown> {
  const mode = params.get("figures");
  if (mode === "drag")
    return dragBench(
      app,
      Math.max(4, Number(params.get("runs") ?? 200)),
      params.get("split") === "1",
    );
  if (mode === "save") return saveFiles(app);
  return { failed: `no figures mode ${mode}` };
}
