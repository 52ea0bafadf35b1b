// What the turtles did, in one sentence for assistive technology: the lines, turns, dots, fills
// and labels they made, and where each ended.
import type { Words } from '../../i18n/words';
import { checkTrace, idleTurtles, moveLength, turnAmount, type TurtleEvent } from './trace';

/** Counts grouped in threes with spaces. */
const count = (n: number) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ' ');
const two = (x: number) => Math.round(x * 100) / 100;

/** "once", "twice" or "{count} times". */
function times(n: number, words: Words): string {
  if (n === 1) return words.t('turtle.once');
  if (n === 2) return words.t('turtle.twice');
  return words.t('turtle.times', { count: count(n), n });
}

/** Where a turtle faces: a compass word for the four main headings, else degrees. */
function facing(heading: number, words: Words): string {
  const h = ((two(heading) % 360) + 360) % 360;
  const names: Record<number, string> = {
    0: 'turtle.east',
    90: 'turtle.north',
    180: 'turtle.west',
    270: 'turtle.south',
  };
  const direction = Object.hasOwn(names, h)
    ? words.t(names[h])
    : words.t('turtle.degrees', { deg: words.number(h), n: h });
  return words.t('turtle.facing', { direction });
}

/** Describes a trace: what the turtles that did something did, and where they ended. */
export function describeTurtleTrace(trace: unknown, words: Words): string {
  const checked = checkTrace(trace);
  const idle = idleTurtles(checked.events);
  const events = checked.events.filter((e) => !idle.has(e.t));
  const turtles = [...new Set(events.map((e) => e.t))];
  const lines = events.filter((e): e is Extract<TurtleEvent, { op: 'move' }> => e.op === 'move' && e.pen);
  const penUp = events.filter((e) => e.op === 'move' && !e.pen && moveLength(e) > 1e-9).length;
  const turns = events
    .filter((e): e is Extract<TurtleEvent, { op: 'turn' }> => e.op === 'turn')
    .map(turnAmount)
    .filter((a) => a !== 0);
  const dots = events.filter((e) => e.op === 'dot').length;
  const fills = events.filter((e) => e.op === 'fill').length;
  const texts = events.filter((e): e is Extract<TurtleEvent, { op: 'write' }> => e.op === 'write');
  const clears = events.filter((e) => e.op === 'clear').length;

  const acts: string[] = [];
  if (lines.length > 0) {
    const lengths = lines.map(moveLength);
    const same = lengths.every((l) => two(l) === two(lengths[0]));
    acts.push(
      same
        ? words.t('turtle.linesSame', {
            count: count(lines.length),
            n: lines.length,
            len: words.number(two(lengths[0])),
          })
        : words.t('turtle.linesTotal', {
            count: count(lines.length),
            n: lines.length,
            total: words.number(two(lengths.reduce((a, b) => a + b, 0))),
          }),
    );
  }
  if (turns.length > 0) {
    const same = turns.every((a) => Math.abs(a - turns[0]) <= 1e-6);
    const deg = words.number(two(Math.abs(turns[0])));
    acts.push(
      same
        ? words.t(turns[0] > 0 ? 'turtle.turnedLeft' : 'turtle.turnedRight', { deg, times: times(turns.length, words) })
        : words.t('turtle.turned', { times: times(turns.length, words) }),
    );
  }
  if (penUp > 0) acts.push(words.t('turtle.penUp', { times: times(penUp, words) }));
  if (dots > 0) acts.push(words.t('turtle.dots', { count: count(dots), n: dots }));
  if (fills > 0) acts.push(words.t('turtle.fills', { count: count(fills), n: fills }));
  if (texts.length === 1) {
    const text = texts[0].text.replace(/\s+/g, ' ').trim();
    acts.push(
      text === ''
        ? words.t('turtle.wroteEmpty')
        : words.t('turtle.wrote', { text: text.length > 60 ? `${text.slice(0, 60)}…` : text }),
    );
  } else if (texts.length > 1) acts.push(words.t('turtle.labels', { count: count(texts.length), n: texts.length }));
  if (clears > 0)
    acts.push(
      words.t(turtles.length === 1 ? 'turtle.clearedOwn' : 'turtle.clearedOne', { times: times(clears, words) }),
    );

  const all = [...new Set(checked.events.map((e) => e.t))].filter((t) => !idle.has(t));
  const subject =
    all.length <= 1
      ? words.t('turtle.subject')
      : words.t('turtle.subjects', { count: count(all.length), n: all.length });
  let sentence: string;
  if (acts.length === 0) sentence = words.t('turtle.idle', { subject });
  else {
    const ends = all.map((t) => where(t, checked.events, words));
    const shown =
      all.length === 1
        ? words.t('turtle.it', { where: ends[0] })
        : ends
            .slice(0, 4)
            .map((w, i) => words.t('turtle.numbered', { n: all[i] + 1, where: w }))
            .join('; ') + (all.length > 4 ? words.t('turtle.andSoOn') : '');
    sentence = words.t('turtle.summary', { subject, acts: words.list(acts), ends: shown });
  }
  if (checked.truncated) {
    const n = checked.events.length;
    sentence += words.t('turtle.truncated', { count: count(n), n });
  }
  return sentence;
}

/** Where one turtle ended, against where it started. */
function where(t: number, events: readonly TurtleEvent[], words: Words): string {
  let first: { x: number; y: number; heading: number } | undefined;
  let x = 0;
  let y = 0;
  let heading = 0;
  for (const e of events) {
    if (e.t !== t) continue;
    if (e.op === 'new') [x, y, heading] = [e.at[0], e.at[1], e.heading];
    else if (e.op === 'move') [x, y] = [e.to[0], e.to[1]];
    else if (e.op === 'turn') heading = e.to;
    first ??= e.op === 'new' ? { x: e.at[0], y: e.at[1], heading: e.heading } : { x: 0, y: 0, heading: 0 };
  }
  const start = first ?? { x: 0, y: 0, heading: 0 };
  const sameWay = Math.abs(((((heading - start.heading) % 360) + 540) % 360) - 180) <= 1e-6;
  if (Math.abs(x - start.x) <= 1e-6 && Math.abs(y - start.y) <= 1e-6)
    return words.t('turtle.endedStart', { facing: sameWay ? words.t('turtle.facingSame') : facing(heading, words) });
  const point = `(${words.number(two(x))}, ${words.number(two(y))})`;
  return words.t('turtle.endedAt', { point, facing: facing(heading, words) });
}
