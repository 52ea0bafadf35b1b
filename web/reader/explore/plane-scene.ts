// The show items of an explore's coordinate plane: read once against the scope at the starting
// values (items that cannot be read are left out, for the author checks to report), then drawn
// at any values as a scene, with the shapes that wait for the prediction kept apart and the
// sentences that describe both.
import type { Words } from '../../i18n/words';
import type { Env } from '../expr';
import { boundsOf } from '../figures/geometry';
import { niceStep, type Bounds, type Point } from '../figures/numbers';
import type { SceneItem } from '../figures/plane';
import { parseShowItem, type ShowItem, type ShowParam } from '../figures/show-parse';
import { evaluatePlaneItem } from '../figures/show-plane';

/** The kinds a plane draws as its own items; every other show item is a figure item. */
const BASIC_KINDS: ReadonlySet<string> = new Set(['arrow', 'point', 'segment', 'polygon', 'parallelogram']);
/** Figure items whose waiting part is worth a sentence of its own while it is hidden. */
const SAYS_HIDDEN: ReadonlySet<string> = new Set(['grid', 'neighbours', 'path']);

/** A plane's show items, read and split by how they are drawn. */
export interface PlaneShow {
  readonly basic: readonly ShowItem[];
  readonly figure: readonly ShowItem[];
  /** The scene id of each basic item: the handle parameter it draws, else "show-{index}". */
  readonly ids: ReadonlyMap<number, string>;
}

/** What the show items draw at some values. */
export interface PlaneScene {
  readonly scene: readonly SceneItem[];
  /** Shapes hidden until the prediction is committed. */
  readonly waiting: readonly SceneItem[];
  readonly description: string;
  readonly waitingDescription: string;
  /** Some waiting item is worth saying that part of the figure is hidden. */
  readonly saysHidden: boolean;
  readonly spoken: readonly string[];
  /** The start each arrow of a handle parameter is drawn from. */
  readonly origins: ReadonlyMap<string, Point>;
  /** Handle parameters that take a class colour from the points they are centres of. */
  readonly handleSeries: ReadonlyMap<string, number>;
}

/** Reads a plane's show texts in the scope at the starting values. */
export function readPlaneShow(texts: readonly string[], env: Env, params: readonly ShowParam[]): PlaneShow {
  const basic: ShowItem[] = [];
  const figure: ShowItem[] = [];
  const ids = new Map<number, string>();
  const used = new Set<string>();
  texts.forEach((text, index) => {
    const got = parseShowItem(text, index, { view: 'plane', env, params });
    if (!got.ok) return;
    const item = got.item;
    if (!BASIC_KINDS.has(item.kind)) {
      figure.push(item);
      return;
    }
    basic.push(item);
    const named = item.param ?? (item.args.length === 1 ? item.args[0].text.trim() : undefined);
    const isParam = named !== undefined && params.some((p) => p.name === named);
    if (isParam && !used.has(named)) {
      used.add(named);
      ids.set(index, named);
    } else ids.set(index, `show-${index}`);
  });
  return { basic, figure, ids };
}

/** Sentences with their first letters raised, joined by ". " and ended with a full stop. */
export function sentencesText(parts: readonly string[]): string {
  const kept = parts.map((s) => s.trim().replace(/\.$/u, '')).filter(Boolean);
  if (kept.length === 0) return '';
  return `${kept.map((s) => s[0].toLocaleUpperCase() + s.slice(1)).join('. ')}.`;
}

const DEFAULT_BOUNDS: Bounds = { xmin: -1, xmax: 1, ymin: -1, ymax: 1 };

/** The scene of a plane's show items at one evaluation; problems and items without value draw nothing. */
export function planeScene(show: PlaneShow, env: Env, view: unknown, words: Words): PlaneScene {
  const scene: SceneItem[] = [];
  const waiting: SceneItem[] = [];
  const said: string[] = [];
  const saidWaiting: string[] = [];
  const spoken: string[] = [];
  const origins = new Map<string, Point>();
  const handleSeries = new Map<string, number>();
  let saysHidden = false;
  const viewBounds = boundsOf(view);
  const bounds = viewBounds ?? DEFAULT_BOUNDS;

  for (const item of show.basic) {
    const got = evaluatePlaneItem(item, env, { bounds, gridStep: 1, words });
    if (got.kind !== 'drawn') continue;
    const id = show.ids.get(item.index) ?? `show-${item.index}`;
    for (const shape of got.drawn) {
      const drawn = { ...shape.item, id } as SceneItem;
      scene.push(drawn);
      if (drawn.kind === 'vector' && drawn.from && id !== `show-${item.index}`) origins.set(id, drawn.from);
    }
    said.push(got.description);
  }

  // Figure items need the plane's own bounds: without them there is nothing to fit them to.
  if (viewBounds) {
    const gridStep = niceStep(Math.max(bounds.xmax - bounds.xmin, bounds.ymax - bounds.ymin), 10);
    for (const item of show.figure) {
      const got = evaluatePlaneItem(item, env, { bounds, gridStep, words });
      if (got.kind !== 'drawn') continue;
      const waits = got.drawn.some((s) => s.waits);
      for (const shape of got.drawn) (shape.waits ? waiting : scene).push(shape.item);
      (waits ? saidWaiting : said).push(got.description);
      if (waits && SAYS_HIDDEN.has(item.kind)) saysHidden = true;
      if (got.spoken) spoken.push(got.spoken);
      for (const [name, series] of got.handleSeries ?? []) handleSeries.set(name, series);
    }
  }
  return {
    scene,
    waiting,
    description: sentencesText(said),
    waitingDescription: sentencesText(saidWaiting),
    saysHidden,
    spoken,
    origins,
    handleSeries,
  };
}
