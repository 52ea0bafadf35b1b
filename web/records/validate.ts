import { canonicalCopy, plainData } from './canonical';
import { MESSAGE_ISSUES, StoreError } from './errors';
import {
  ATTEMPT_STATUSES,
  CONCEPT_STATES,
  MARK_KINDS,
  POINTERS,
  type AttemptRecord,
  type BookRecord,
  type ConceptRecord,
  type GateRecord,
  type HintRecord,
  type MarkRecord,
  type PredictionRecord,
  type RecordKind,
  type ScratchRecord,
  type ShownRecord,
  type ValidationMode,
  type WorkingPlot,
  type WorkingPlotRow,
  type WorkingRecord,
} from './types';

/** Size limits on what one record may hold, so an import or a bad caller cannot fill the database. */
export const LIMITS = Object.freeze({
  workingLines: 200,
  lineLength: 1000,
  strokes: 2000,
  points: 20000,
  coordinate: 1000,
  quote: 200,
  note: 500,
  plotRows: 6,
  plotSliders: 26,
  plotSliderName: 16,
  plotReach: 1e9,
  plotSliderReach: 5,
});

const MAX_INTEGER = Number.MAX_SAFE_INTEGER;

type Obj = Record<string, unknown>;

function isObject(value: unknown): value is Obj {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function chars(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}

function isWhole(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && Math.abs(value) <= MAX_INTEGER;
}

/** Collects every issue of one record, so the learner (or author) sees them all at once. */
class Checker {
  readonly issues: string[] = [];
  readonly out: Obj = {};

  constructor(
    readonly kind: RecordKind,
    readonly input: Obj,
  ) {}

  issue(path: string, message: string): void {
    this.issues.push(`${path}: ${message}`);
  }

  path(field: string): string {
    return `${this.kind}.${field}`;
  }

  unknownFields(allowed: readonly string[], value: Obj = this.input, base: string = this.kind): void {
    for (const key of Object.keys(value)) {
      if (!allowed.includes(key)) this.issue(`${base}.${key}`, 'unknown field; remove it');
    }
  }

  id(field: string, optional = false): void {
    const v = this.input[field];
    if (v === undefined) {
      if (!optional) this.issue(this.path(field), 'missing; expected a non-empty string');
      return;
    }
    if (typeof v !== 'string' || v === '') this.issue(this.path(field), 'expected a non-empty string');
    else this.out[field] = v;
  }

  integer(field: string, min = 0, optional = false): void {
    const v = this.input[field];
    const path = this.path(field);
    if (v === undefined) {
      if (!optional) this.issue(path, `missing; expected an integer >= ${min}`);
      return;
    }
    const problem = integerProblem(v, min);
    if (problem) this.issue(path, problem);
    else this.out[field] = v === 0 ? 0 : v;
  }

  boolean(field: string, optional = false): void {
    const v = this.input[field];
    if (v === undefined) {
      if (!optional) this.issue(this.path(field), 'missing; expected true or false');
      return;
    }
    if (typeof v !== 'boolean') this.issue(this.path(field), 'expected true or false');
    else this.out[field] = v;
  }

  oneOf(field: string, choices: readonly string[]): void {
    const v = this.input[field];
    if (typeof v !== 'string' || !choices.includes(v)) {
      this.issue(this.path(field), `expected one of ${choices.join(', ')}`);
    } else this.out[field] = v;
  }

  json(field: string, optional: boolean): void {
    const v = this.input[field];
    if (v === undefined) {
      if (!optional) this.issue(this.path(field), 'missing; expected a JSON value');
      return;
    }
    try {
      this.out[field] = canonicalCopy(v, this.path(field));
    } catch (error) {
      this.issues.push((error as Error).message);
    }
  }

  recordId(mode: ValidationMode): void {
    if (mode === 'new') {
      if (this.input.id !== undefined) this.issue(this.path('id'), 'ids are assigned by the store; leave it out');
    } else this.integer('id', 1);
  }

  done<T>(): T {
    if (this.issues.length > 0) throw invalid(this.kind, this.issues);
    return this.out as T;
  }
}

function integerProblem(v: unknown, min: number): string | undefined {
  if (typeof v === 'number' && Number.isFinite(v) && !Number.isInteger(v)) {
    return `${v} is not an integer; round it (stored as SQLite INTEGER)`;
  }
  if (!isWhole(v) || v < min) return `expected an integer >= ${min}`;
  return undefined;
}

/** The validation error: the first issues in the message, up to 200 in `issues`. */
export function invalid(kind: RecordKind, issues: readonly string[]): StoreError {
  const lines = [`Invalid ${kind}:`];
  for (const issue of issues.slice(0, MESSAGE_ISSUES)) lines.push(`  ${issue}`);
  if (issues.length > MESSAGE_ISSUES) lines.push(`  ...and ${issues.length - MESSAGE_ISSUES} more`);
  return new StoreError('invalid-record', lines.join('\n'), issues);
}

function start(kind: RecordKind, value: unknown): Checker | StoreError {
  if (!isObject(value)) return invalid(kind, [`${kind}: expected an object`]);
  return new Checker(kind, value);
}

function begin(kind: RecordKind, value: unknown): Checker {
  const c = start(kind, value);
  if (c instanceof StoreError) throw c;
  return c;
}

/** Checks a book record from outside and returns it cleaned, or throws an invalid-record error listing every issue. */
export function validateBook(value: unknown): BookRecord {
  const c = begin('book', value);
  c.unknownFields(['bookId', 'version', 'installedAt', 'runtimeProfile']);
  c.id('bookId');
  c.id('version');
  c.integer('installedAt');
  c.id('runtimeProfile', true);
  return c.done();
}

function checkParts(c: Checker): void {
  const parts = c.input.parts;
  const path = c.path('parts');
  if (parts === undefined) {
    c.issue(path, 'missing; expected an array of part verdicts');
    return;
  }
  if (!Array.isArray(parts)) {
    c.issue(path, 'expected an array of part verdicts');
    return;
  }
  const out: unknown[] = [];
  parts.forEach((raw, i) => {
    const at = `${path}[${i}]`;
    const plain = plainData(raw);
    if (!isObject(plain)) {
      c.issue(at, 'expected an object');
      return;
    }
    const before = c.issues.length;
    if (typeof plain.part !== 'string' || plain.part === '') {
      c.issue(
        `${at}.part`,
        plain.part === undefined ? 'missing; expected a non-empty string' : 'expected a non-empty string',
      );
    }
    if (typeof plain.status !== 'string' || !(ATTEMPT_STATUSES as readonly string[]).includes(plain.status)) {
      c.issue(`${at}.status`, `expected one of ${ATTEMPT_STATUSES.join(', ')}`);
    }
    if (plain.code !== undefined && (typeof plain.code !== 'string' || plain.code === '')) {
      c.issue(`${at}.code`, 'expected a non-empty string');
    }
    if (plain.message !== undefined && typeof plain.message !== 'string') c.issue(`${at}.message`, 'expected a string');
    if (c.issues.length === before) out.push(plain);
  });
  if (out.length === parts.length) {
    try {
      c.out.parts = canonicalCopy(out, path);
    } catch (error) {
      c.issues.push((error as Error).message);
    }
  }
}

/** Checks an attempt from outside, with or without its id as the mode says, or throws an invalid-record error. */
export function validateAttempt(value: unknown, mode: ValidationMode = 'new'): AttemptRecord {
  const c = begin('attempt', value);
  c.unknownFields([
    'id',
    'bookId',
    'exerciseId',
    'variant',
    'ts',
    'status',
    'parts',
    'hintsUsed',
    'revealed',
    'review',
    'durationMs',
    'submission',
  ]);
  c.recordId(mode);
  c.id('bookId');
  c.id('exerciseId');
  c.integer('variant');
  c.integer('ts');
  c.oneOf('status', ATTEMPT_STATUSES);
  checkParts(c);
  c.integer('hintsUsed');
  c.boolean('revealed');
  c.boolean('review');
  const d = c.input.durationMs;
  if (d !== undefined) {
    // Rounded, it is stored as an INTEGER: beyond 2^53 - 1 it would come back as no integer at all
    // and make the book's whole history unreadable.
    if (typeof d !== 'number' || !Number.isFinite(d) || d < 0 || Math.round(d) > MAX_INTEGER) {
      c.issue(c.path('durationMs'), 'expected a finite number >= 0');
    } else c.out.durationMs = Math.round(d);
  }
  c.json('submission', true);
  return reorder(c.done<AttemptRecord>(), [
    'id',
    'bookId',
    'exerciseId',
    'variant',
    'ts',
    'status',
    'parts',
    'hintsUsed',
    'revealed',
    'review',
    'durationMs',
    'submission',
  ]);
}

/** Checks a shown record from outside, or throws an invalid-record error. */
export function validateShown(value: unknown): ShownRecord {
  const c = begin('shown', value);
  c.unknownFields(['bookId', 'exerciseId', 'variant', 'ts']);
  c.id('bookId');
  c.id('exerciseId');
  c.integer('variant');
  c.integer('ts');
  return c.done();
}

/** Checks a hint record from outside, or throws an invalid-record error. */
export function validateHint(value: unknown): HintRecord {
  const c = begin('hint', value);
  c.unknownFields(['bookId', 'exerciseId', 'variant', 'ts', 'hint', 'requested', 'mistake']);
  c.id('bookId');
  c.id('exerciseId');
  c.integer('variant');
  c.integer('ts');
  c.integer('hint');
  c.boolean('requested');
  c.id('mistake', true);
  return c.done();
}

/** Checks a prediction from outside, with or without its id as the mode says, or throws an invalid-record error. */
export function validatePrediction(value: unknown, mode: ValidationMode = 'new'): PredictionRecord {
  const c = begin('prediction', value);
  c.unknownFields(['id', 'bookId', 'exploreId', 'ts', 'answer', 'correct']);
  c.recordId(mode);
  c.id('bookId');
  c.id('exploreId');
  c.integer('ts');
  c.json('answer', false);
  c.boolean('correct', true);
  return reorder(c.done<PredictionRecord>(), ['id', 'bookId', 'exploreId', 'ts', 'answer', 'correct']);
}

/** Checks a concept record from outside, or throws an invalid-record error. */
export function validateConcept(value: unknown): ConceptRecord {
  const c = begin('concept', value);
  c.unknownFields(['bookId', 'conceptId', 'state', 'card', 'dueAt']);
  c.id('bookId');
  c.id('conceptId');
  c.oneOf('state', CONCEPT_STATES);
  c.json('card', true);
  c.integer('dueAt', 0, true);
  return c.done();
}

/** Checks a passed-checkpoint record from outside, or throws an invalid-record error. */
export function validateGate(value: unknown): GateRecord {
  const c = begin('gate', value);
  c.unknownFields(['bookId', 'gateId', 'passedAt']);
  c.id('bookId');
  c.id('gateId');
  c.integer('passedAt');
  return c.done();
}

/**
 * Checks working lines from outside against the line limits, or throws an invalid-record error.
 * `plots` false refuses a plot, as progress files written before plots were kept never hold one.
 */
export function validateWorking(value: unknown, plots = true): WorkingRecord {
  const c = begin('working', value);
  c.unknownFields(['bookId', 'exerciseId', 'variant', 'lines', 'updatedAt', ...(plots ? ['plot'] : [])]);
  c.id('bookId');
  c.id('exerciseId');
  c.integer('variant');
  const lines = c.input.lines;
  const path = c.path('lines');
  if (lines === undefined) c.issue(path, 'missing; expected an array of strings');
  else if (!Array.isArray(lines)) c.issue(path, 'expected an array of strings');
  else if (lines.length > LIMITS.workingLines)
    c.issue(path, `${lines.length} lines; at most ${LIMITS.workingLines} are kept`);
  else {
    const before = c.issues.length;
    for (let i = 0; i < lines.length; i++) {
      const line = lines[i];
      const at = `${path}[${i}]`;
      if (typeof line !== 'string') c.issue(at, 'expected a string');
      else if (/[\r\n]/u.test(line)) c.issue(at, 'a line cannot hold a line break; split it into lines');
      else if (chars(line) > LIMITS.lineLength) c.issue(at, `${chars(line)} characters; at most ${LIMITS.lineLength}`);
    }
    if (c.issues.length === before) c.out.lines = [...(lines as string[])];
  }
  c.integer('updatedAt');
  if (plots && c.input.plot !== undefined) {
    const plot = workingPlot(c, c.input.plot, Array.isArray(lines) ? lines.length : 0);
    if (plot) c.out.plot = plot;
  }
  return c.done();
}

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const SLIDER_NAME = /^\p{L}[\p{L}\p{N}_]*$/u;

/** Checks a working record's plot against its lines (a row names one of them), giving the clean copy when it holds. */
function workingPlot(c: Checker, value: unknown, lineCount: number): WorkingPlot | undefined {
  const path = c.path('plot');
  if (!isObject(value)) {
    c.issue(path, 'expected an object');
    return undefined;
  }
  const before = c.issues.length;
  c.unknownFields(['rows', 'lo', 'hi', 'x', 'ranged', 'sliders'], value, path);
  const rows: WorkingPlotRow[] = [];
  const raw = value.rows;
  if (!Array.isArray(raw))
    c.issue(`${path}.rows`, raw === undefined ? 'missing; expected an array' : 'expected an array');
  else if (raw.length > LIMITS.plotRows)
    c.issue(`${path}.rows`, `${raw.length} rows; at most ${LIMITS.plotRows} are drawn`);
  else {
    const lines = new Set<number>();
    const series = new Set<number>();
    raw.forEach((row, i) => {
      const at = `${path}.rows[${i}]`;
      if (!isObject(row)) return c.issue(at, 'expected an object with line and series');
      c.unknownFields(['line', 'series'], row, at);
      const { line, series: s } = row;
      if (!isWhole(line) || line < 0 || line >= lineCount)
        c.issue(`${at}.line`, `expected the place of one of the ${lineCount} lines, from 0`);
      else if (lines.has(line)) c.issue(`${at}.line`, `line ${line} is drawn twice`);
      if (!isWhole(s) || s < 0 || s >= LIMITS.plotRows)
        c.issue(`${at}.series`, `expected an integer from 0 to ${LIMITS.plotRows - 1}`);
      else if (series.has(s)) c.issue(`${at}.series`, `series ${s} is used twice`);
      if (isWhole(line) && isWhole(s)) {
        lines.add(line);
        series.add(s);
        rows.push({ line, series: s });
      }
    });
  }
  const reach = (field: 'lo' | 'hi' | 'x') => {
    const v = value[field];
    if (isFiniteNumber(v) && Math.abs(v) <= LIMITS.plotReach) return true;
    c.issue(`${path}.${field}`, `expected a number from -${LIMITS.plotReach} to ${LIMITS.plotReach}`);
    return false;
  };
  const ranged = ['lo', 'hi', 'x'].map((f) => reach(f as 'lo' | 'hi' | 'x'));
  if (ranged[0] && ranged[1] && !((value.hi as number) - (value.lo as number) >= 1e-6))
    c.issue(`${path}.hi`, 'expected more than lo');
  if (typeof value.ranged !== 'boolean') c.issue(`${path}.ranged`, 'expected true or false');
  const sliders: Record<string, number> = {};
  if (!isObject(value.sliders)) c.issue(`${path}.sliders`, 'expected an object of slider values by letter');
  else {
    const names = Object.keys(value.sliders);
    if (names.length > LIMITS.plotSliders)
      c.issue(`${path}.sliders`, `${names.length} sliders; at most ${LIMITS.plotSliders}`);
    for (const name of names.slice(0, LIMITS.plotSliders)) {
      const v = value.sliders[name];
      if (!SLIDER_NAME.test(name) || chars(name) > LIMITS.plotSliderName)
        c.issue(`${path}.sliders`, `${JSON.stringify(name)} is no letter name`);
      else if (!isFiniteNumber(v) || Math.abs(v) > LIMITS.plotSliderReach)
        c.issue(
          `${path}.sliders.${name}`,
          `expected a number from -${LIMITS.plotSliderReach} to ${LIMITS.plotSliderReach}`,
        );
      else Object.defineProperty(sliders, name, { value: v, enumerable: true, writable: true, configurable: true });
    }
  }
  if (c.issues.length > before) return undefined;
  const n = (v: unknown) => (v === 0 ? 0 : (v as number));
  return { rows, lo: n(value.lo), hi: n(value.hi), x: n(value.x), ranged: value.ranged as boolean, sliders };
}

function round(value: number, places: number): number {
  const f = 10 ** places;
  const r = Math.round(value * f) / f;
  return r === 0 ? 0 : r;
}

/** Checks scratch paper strokes from outside against the stroke limits, or throws an invalid-record error. */
export function validateScratch(value: unknown): ScratchRecord {
  const c = begin('scratch', value);
  c.unknownFields(['bookId', 'exerciseId', 'variant', 'strokes', 'updatedAt']);
  c.id('bookId');
  c.id('exerciseId');
  c.integer('variant');
  const strokes = c.input.strokes;
  const path = c.path('strokes');
  if (strokes === undefined) c.issue(path, 'missing; expected an array of strokes');
  else if (!Array.isArray(strokes)) c.issue(path, 'expected an array of strokes');
  else if (strokes.length > LIMITS.strokes) {
    c.issue(path, `${strokes.length} strokes; at most ${LIMITS.strokes} are kept (clear the scratch, or undo some)`);
  } else {
    const before = c.issues.length;
    const out: { pointer: string; points: number[] }[] = [];
    let total = 0;
    strokes.forEach((stroke, i) => {
      const at = `${path}[${i}]`;
      if (!isObject(stroke)) {
        c.issue(at, 'expected an object');
        return;
      }
      c.unknownFields(['pointer', 'points'], stroke, at);
      if (typeof stroke.pointer !== 'string' || !(POINTERS as readonly string[]).includes(stroke.pointer)) {
        c.issue(`${at}.pointer`, `expected one of ${POINTERS.join(', ')}`);
      }
      const points = stroke.points;
      if (!Array.isArray(points) || points.length === 0 || points.length % 3 !== 0) {
        c.issue(`${at}.points`, 'expected x, y, pressure triples: a non-empty array whose length is a multiple of 3');
        return;
      }
      total += points.length / 3;
      const rounded: number[] = [];
      for (let j = 0; j < points.length; j++) {
        const p = points[j];
        if (j % 3 === 2) {
          if (typeof p !== 'number' || !(p >= 0 && p <= 1)) {
            c.issue(`${at}.points[${j}]`, 'a pressure must be a number from 0 to 1');
            return;
          }
          rounded.push(round(p, 2));
        } else {
          if (typeof p !== 'number' || !Number.isFinite(p) || Math.abs(p) > LIMITS.coordinate) {
            c.issue(`${at}.points[${j}]`, "a coordinate must be a finite number, a fraction of the area's width");
            return;
          }
          rounded.push(round(p, 4));
        }
      }
      out.push({ pointer: stroke.pointer as string, points: rounded });
    });
    if (total > LIMITS.points) {
      c.issue(path, `${total} points in all; at most ${LIMITS.points} are kept (clear the scratch, or undo some)`);
    }
    if (c.issues.length === before) c.out.strokes = out;
  }
  c.integer('updatedAt');
  return c.done();
}

/** Checks a mark from outside, with or without its id as the mode says, or throws an invalid-record error. */
export function validateMark(value: unknown, mode: ValidationMode = 'new'): MarkRecord {
  const c = begin('mark', value);
  c.unknownFields(['id', 'bookId', 'chapter', 'kind', 'anchor', 'note', 'createdAt', 'updatedAt', 'resolvedAt']);
  c.recordId(mode);
  c.id('bookId');
  c.id('chapter');
  c.oneOf('kind', MARK_KINDS);

  const anchor = c.input.anchor;
  const ap = c.path('anchor');
  if (anchor === undefined) c.issue(ap, 'missing; expected an object');
  else if (!isObject(anchor)) c.issue(ap, 'expected an object');
  else {
    const before = c.issues.length;
    c.unknownFields(['block', 'section', 'paragraph', 'quote'], anchor, ap);
    const out: Obj = {};
    for (const key of ['block', 'section'] as const) {
      const v = anchor[key];
      if (v === undefined) continue;
      if (typeof v !== 'string' || v === '') c.issue(`${ap}.${key}`, 'expected a non-empty string');
      else out[key] = v;
    }
    if (anchor.paragraph !== undefined) {
      const problem = integerProblem(anchor.paragraph, 0);
      if (problem) c.issue(`${ap}.paragraph`, problem);
      else out.paragraph = anchor.paragraph;
    }
    const quote = anchor.quote;
    if (quote !== undefined) {
      if (typeof quote !== 'string' || quote.trim() === '') c.issue(`${ap}.quote`, 'expected a non-empty string');
      else if (chars(quote) > LIMITS.quote)
        c.issue(`${ap}.quote`, `${chars(quote)} characters; at most ${LIMITS.quote}`);
      else out.quote = quote;
    }
    if (c.issues.length === before) {
      const whole = out.section !== undefined && out.paragraph !== undefined && out.quote !== undefined;
      if (out.block === undefined && !whole) {
        c.issue(ap, 'expected a block id, or a section, a paragraph index and a quote');
      } else c.out.anchor = canonicalCopy(out, ap);
    }
  }

  const note = c.input.note;
  if (note !== undefined) {
    if (typeof note !== 'string') c.issue(c.path('note'), 'expected a string');
    else if (chars(note) > LIMITS.note)
      c.issue(c.path('note'), `${chars(note)} characters; a note holds at most ${LIMITS.note}`);
    else if (note.trim() !== '') c.out.note = note;
  }
  c.integer('createdAt');
  c.integer('updatedAt');
  c.integer('resolvedAt', 0, true);
  const created = c.out.createdAt as number | undefined;
  if (created !== undefined && c.out.updatedAt !== undefined && (c.out.updatedAt as number) < created) {
    c.issue(c.path('updatedAt'), 'is before createdAt');
  }
  if (c.out.resolvedAt !== undefined) {
    if (c.out.kind === 'bookmark')
      c.issue(c.path('resolvedAt'), 'only a question is resolved; a bookmark is removed instead');
    else if (created !== undefined && (c.out.resolvedAt as number) < created)
      c.issue(c.path('resolvedAt'), 'is before createdAt');
  }
  return reorder(c.done<MarkRecord>(), [
    'id',
    'bookId',
    'chapter',
    'kind',
    'anchor',
    'note',
    'createdAt',
    'updatedAt',
    'resolvedAt',
  ]);
}

function reorder<T extends object>(record: T, order: readonly string[]): T {
  const src = record as Obj;
  const out: Obj = {};
  for (const key of order) if (src[key] !== undefined) out[key] = src[key];
  return out as T;
}
