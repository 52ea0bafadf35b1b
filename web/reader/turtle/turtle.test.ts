// @vitest-environment happy-dom
// The turtle trace as the reader takes it in, against hostile traces; the spoken summary; the
// static picture; and the player, whose last frame draws what the static picture draws.
import { afterEach, describe, expect, it } from 'vitest';
import { wordsFor } from '../../i18n/catalogues';
import { describeTurtleTrace } from './describe-turtle';
import { createTurtlePlayer, EVENTS_PER_FRAME, type PlayerScheduler } from './player';
import { checkTrace, TRACE_EVENTS } from './trace';
import { drawTurtleSvg } from './turtle-svg';

const words = wordsFor('en', 'adult');
afterEach(() => document.body.replaceChildren());

const move = (from: [number, number], to: [number, number], extra: Record<string, unknown> = {}) => ({
  op: 'move',
  t: 0,
  from,
  to,
  pen: true,
  color: 'black',
  width: 1,
  ...extra,
});
const turn = (from: number, to: number, by?: number) => ({
  op: 'turn',
  t: 0,
  from,
  to,
  ...(by !== undefined ? { by } : {}),
});

/** A square of side 100 drawn with four moves and four left turns of 90. */
const SQUARE = {
  truncated: false,
  events: [
    { op: 'new', t: 0, at: [0, 0], heading: 0 },
    move([0, 0], [100, 0]),
    turn(0, 90, 90),
    move([100, 0], [100, 100]),
    turn(90, 180, 90),
    move([100, 100], [0, 100]),
    turn(180, 270, 90),
    move([0, 100], [0, 0]),
    turn(270, 0, 90),
  ],
};

describe('checking a trace from learner code', () => {
  it.each([
    ['an unknown colour word with markup', move([0, 0], [1, 1], { color: 'red"/><script>' }), 'black'],
    ['a CSS function', move([0, 0], [1, 1], { color: 'url(http://x)' }), 'black'],
    ['a hex code', move([0, 0], [1, 1], { color: '#a0b' }), '#a0b'],
    ['a plain word', move([0, 0], [1, 1], { color: 'teal' }), 'teal'],
    ['a two-letter word', move([0, 0], [1, 1], { color: 'ab' }), 'black'],
  ])('%s: the colour kept is the third column', (_name, event, colour) => {
    const [e] = checkTrace({ events: [event], truncated: false }).events;
    expect(e).toMatchObject({ op: 'move', color: colour });
  });

  it.each([
    ['a NaN coordinate', move([NaN, 0], [1, 1])],
    ['an infinite coordinate', move([0, 0], [Infinity, 1])],
    ['a coordinate as text', move([0, 0], ['1', 1] as unknown as [number, number])],
    ['a missing pen', { op: 'move', t: 0, from: [0, 0], to: [1, 1] }],
    ['an unknown op', { op: 'eval', t: 0, code: 'alert(1)' }],
    ['a fractional turtle', { op: 'clear', t: 0.5 }],
    ['a negative turtle', { op: 'clear', t: -1 }],
    [
      'a fill of two points',
      {
        op: 'fill',
        t: 0,
        points: [
          [0, 0],
          [1, 1],
        ],
        color: 'red',
      },
    ],
    ['a NaN heading', { op: 'new', t: 0, at: [0, 0], heading: NaN }],
    ['a dot of NaN size', { op: 'dot', t: 0, at: [0, 0], size: NaN, color: 'red' }],
    ['not an object', 'move'],
  ])('drops %s', (_name, event) => {
    const checked = checkTrace({ events: [event], truncated: false });
    expect(checked.events).toEqual([]);
    expect(checked.dropped).toBe(1);
  });

  it('keeps at most the runtime limit of events and marks the trace cut off', () => {
    const events = Array.from({ length: TRACE_EVENTS + 5 }, () => ({ op: 'clear', t: 0 }));
    const checked = checkTrace({ events, truncated: false });
    expect(checked.events).toHaveLength(TRACE_EVENTS);
    expect(checked.truncated).toBe(true);
  });

  it('never lets a written text become markup: the picture escapes it and the player sets it as text', () => {
    const hostile = '<img src=x onerror=alert(1)>&\u0007"';
    const trace = { events: [{ op: 'write', t: 0, at: [0, 0], text: hostile, color: 'red' }], truncated: false };
    const { svg } = drawTurtleSvg(trace);
    expect(svg).toContain('&lt;img src=x onerror=alert(1)&gt;&amp;"');
    expect(svg).not.toContain('<img');
    expect(svg).not.toContain('\u0007');
    const player = createTurtlePlayer(document.body, { trace, words, speed: 'instant' });
    expect(player.svg.querySelector('img')).toBeNull();
    expect(player.svg.querySelector('text')!.textContent).toBe('<img src=x onerror=alert(1)>&"');
  });

  it('refuses a trace that is not an object, without throwing', () => {
    expect(checkTrace(null).events).toEqual([]);
    expect(checkTrace({ events: 'x' }).events).toEqual([]);
  });
});

describe('the spoken summary', () => {
  it.each([
    [
      'a square',
      SQUARE,
      'The turtle drew 4 lines of length 100 and turned left 90 degrees 4 times; it ended where it started, facing the same way.',
    ],
    [
      'right then setheading(0): two turns, the second the short way',
      { events: [{ op: 'new', t: 0, at: [0, 0], heading: 0 }, turn(0, 270, -90), turn(270, 0)], truncated: false },
      'The turtle turned twice; it ended where it started, facing the same way.',
    ],
    [
      'a second turtle that only appears',
      {
        events: [
          { op: 'new', t: 0, at: [0, 0], heading: 0 },
          { op: 'new', t: 1, at: [5, 5], heading: 90 },
          move([0, 0], [10, 0]),
        ],
        truncated: false,
      },
      'The turtle drew 1 line of length 10; it ended at (10, 0), facing east.',
    ],
    [
      'no turtle acting',
      { events: [{ op: 'new', t: 0, at: [0, 0], heading: 0 }], truncated: false },
      'The turtle did not move or draw anything.',
    ],
    [
      'a cut-off trace',
      { events: [move([0, 0], [3, 4])], truncated: true },
      'The turtle drew 1 line of length 5; it ended at (3, 4), facing east. The drawing was cut off after 1 event: the turtle kept going, but the rest was not recorded.',
    ],
  ])('%s', (_name, trace, sentence) => {
    expect(describeTurtleTrace(trace, words)).toBe(sentence);
  });
});

/** A scheduler the test steps by hand: each frame advances its clock by `dt`. */
function manualFrames(dt: number) {
  let now = 0;
  const queue: (() => void)[] = [];
  const scheduler: PlayerScheduler = {
    now: () => now,
    request: (run) => (queue.push(run), queue.length),
    cancel: () => void queue.splice(0),
  };
  return {
    scheduler,
    frames: 0,
    step() {
      const run = queue.shift();
      if (!run) return false;
      now += dt;
      this.frames++;
      run();
      return true;
    },
  };
}

/** The drawn marks of a player or picture, by element and its geometry. */
function drawnShapes(svg: Element) {
  const out: string[] = [];
  for (const p of svg.querySelectorAll('.fenn-turtle-marks path')) {
    // Each segment of a path is "M x,y" or "L x,y".
    for (const seg of (p.getAttribute('d') ?? '').match(/[ML][^ML]+/g) ?? []) out.push(seg);
  }
  return out;
}

describe('the player', () => {
  it('animates, reports when done, and its last frame draws the lines of the static picture', () => {
    const frames = manualFrames(100);
    const said: string[] = [];
    let done = 0;
    const player = createTurtlePlayer(document.body, {
      trace: SQUARE,
      words,
      speed: 'fast',
      scheduler: frames.scheduler,
      reducedMotion: false,
      announce: (t) => said.push(t),
      onDone: () => done++,
    });
    expect(player.element.getAttribute('data-state')).toBe('playing');
    frames.step();
    expect(player.playing).toBe(true);
    while (frames.step());
    expect(player.element.getAttribute('data-state')).toBe('done');
    expect(done).toBe(1);
    expect(said).toEqual([`Finished drawing. ${player.summary}`]);

    const stat = drawTurtleSvg(SQUARE);
    const lines = [...stat.svg.matchAll(/<line x1="([^"]+)" y1="([^"]+)" x2="([^"]+)" y2="([^"]+)"/g)].map(
      (m) => `${m[1]},${m[2]}-${m[3]},${m[4]}`,
    );
    const path = drawnShapes(player.svg);
    const segments: string[] = [];
    let at = '';
    for (const s of path) {
      const p = s.slice(1);
      if (s[0] === 'L') segments.push(`${at}-${p}`);
      at = p;
    }
    expect(segments).toEqual(lines);
    expect(player.svg.querySelectorAll('.fenn-turtle-cursors polygon')).toHaveLength(1);
  });

  it('choosing Instant during a play finishes at once; Replay starts again', () => {
    const frames = manualFrames(16);
    const said: string[] = [];
    const player = createTurtlePlayer(document.body, {
      trace: SQUARE,
      words,
      scheduler: frames.scheduler,
      reducedMotion: false,
      announce: (t) => said.push(t),
    });
    frames.step();
    const select = player.element.querySelector<HTMLSelectElement>('.fenn-turtle-speed')!;
    select.value = 'instant';
    select.dispatchEvent(new Event('change'));
    expect(player.element.getAttribute('data-state')).toBe('done');
    expect(said).toHaveLength(1);
    player.element.querySelector<HTMLButtonElement>('.fenn-turtle-replay')!.click();
    expect(player.element.getAttribute('data-state')).toBe('done');
    expect(said).toHaveLength(2);
  });

  it('starts at Instant under reduced motion, and a final start says nothing', () => {
    const said: string[] = [];
    const player = createTurtlePlayer(document.body, {
      trace: SQUARE,
      words,
      start: 'final',
      speed: 'slow',
      reducedMotion: false,
      announce: (t) => said.push(t),
    });
    expect(player.element.getAttribute('data-state')).toBe('done');
    expect(said).toEqual([]);
    expect(player.speed).toBe('slow');
    const reduced = createTurtlePlayer(document.body, { trace: SQUARE, words, speed: 'slow', reducedMotion: true });
    expect(reduced.speed).toBe('instant');
  });

  it('shows the note for a cut-off trace', () => {
    const player = createTurtlePlayer(document.body, {
      trace: { events: [move([0, 0], [1, 0])], truncated: true },
      words,
      speed: 'instant',
    });
    const note = player.element.querySelector<HTMLElement>('.fenn-turtle-note')!;
    expect(note.hidden).toBe(false);
    expect(note.textContent).toContain('The drawing stops after 1 event');
  });

  it('replays 10,000 segments at the fastest animated speed in frames of at most 4000 events, sharing paths', () => {
    const events = [{ op: 'new', t: 0, at: [0, 0], heading: 0 }];
    for (let i = 0; i < 10_000; i++)
      events.push(move([i % 100, Math.floor(i / 100)], [(i % 100) + 1, Math.floor(i / 100)]) as never);
    const frames = manualFrames(100);
    const player = createTurtlePlayer(document.body, {
      trace: { events, truncated: false },
      words,
      speed: 'fast',
      scheduler: frames.scheduler,
      reducedMotion: false,
    });
    while (frames.step());
    expect(player.element.getAttribute('data-state')).toBe('done');
    const paths = player.svg.querySelectorAll('.fenn-turtle-marks path');
    expect(paths.length).toBe(Math.ceil(10_000 / 256));
    // 10,000 moves of length 1 take 25 s at speed 1, boosted to 15 s, four times faster: about 38 frames of 100 ms.
    expect(frames.frames).toBeGreaterThan(10_000 / EVENTS_PER_FRAME);
    expect(frames.frames).toBeLessThan(60);
  });
});
