import type { ProfileDump } from './backend';
import { canonicalCopy } from './canonical';
import { MAX_ISSUES, MESSAGE_ISSUES, StoreError } from './errors';
import { MAX_JSON_DEPTH, nestsDeeperThan } from '../editorial/json-depth';
import type { RecordKind } from './types';
import {
  validateAttempt,
  validateBook,
  validateConcept,
  validateGate,
  validateHint,
  validateMark,
  validatePrediction,
  validateScratch,
  validateShown,
  validateWorking,
} from './validate';

/** The format name an exported profile carries, so other JSON files are refused on import. */
export const PROFILE_FORMAT = 'fennwold-profile';
/** The export format's version; a file of a newer version is refused. */
export const PROFILE_VERSION = 5;

/** What an export carries of the reader itself: places in books, settings and draws. */
export interface ReaderPart {
  places: Record<string, Record<string, unknown>>;
  settings: Record<string, unknown>;
  draws: Record<string, Record<string, number>>;
}

/** A whole exported profile: the learner records and the reader's part. */
export interface ProfileDocument extends ProfileDump {
  format: typeof PROFILE_FORMAT;
  version: number;
  reader: ReaderPart;
}

/** The record lists of an export that count as progress (the book records do not). */
export const PROGRESS_LISTS = [
  'attempts',
  'shown',
  'hints',
  'predictions',
  'concepts',
  'gates',
  'working',
  'scratch',
  'marks',
] as const satisfies readonly (keyof ProfileDump)[];

/** A reader part with nothing in it, for profiles exported before exports carried one. */
export function emptyReaderPart(): ReaderPart {
  return { places: {}, settings: {}, draws: {} };
}

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => typeof v === 'object' && v !== null && !Array.isArray(v);
const chars = (text: string): number => [...text].length;
/** Sets a member named by the file (a book id, a draw) as data, even when it reads "__proto__". */
const put = (target: Obj, key: string, value: unknown): void => {
  Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
};

type ListName = keyof ProfileDump;

/** The record lists in file order, with the version that brought each, how its elements are checked and what makes two the same. */
const LISTS: readonly {
  name: ListName;
  since: number;
  kind: RecordKind;
  /** Checks one element of a file of the given version. */
  validate: (v: unknown, version: number) => unknown;
  key: (r: Obj) => unknown[];
  what: string;
}[] = [
  { name: 'books', since: 1, kind: 'book', validate: validateBook, key: (r) => [r.bookId], what: 'bookId' },
  {
    name: 'attempts',
    since: 1,
    kind: 'attempt',
    validate: (v) => validateAttempt(v, 'stored'),
    key: (r) => [r.id],
    what: 'id',
  },
  { name: 'shown', since: 1, kind: 'shown', validate: validateShown, key: () => [], what: '' },
  { name: 'hints', since: 2, kind: 'hint', validate: validateHint, key: () => [], what: '' },
  {
    name: 'predictions',
    since: 1,
    kind: 'prediction',
    validate: (v) => validatePrediction(v, 'stored'),
    key: (r) => [r.id],
    what: 'id',
  },
  {
    name: 'concepts',
    since: 1,
    kind: 'concept',
    validate: validateConcept,
    key: (r) => [r.bookId, r.conceptId],
    what: 'bookId and conceptId',
  },
  {
    name: 'gates',
    since: 1,
    kind: 'gate',
    validate: validateGate,
    key: (r) => [r.bookId, r.gateId],
    what: 'bookId and gateId',
  },
  {
    name: 'working',
    since: 3,
    kind: 'working',
    // Files before version 5 never carry a scratch plot.
    validate: (v, version) => validateWorking(v, version >= 5),
    key: (r) => [r.bookId, r.exerciseId, r.variant],
    what: 'bookId, exerciseId and variant',
  },
  {
    name: 'scratch',
    since: 3,
    kind: 'scratch',
    validate: validateScratch,
    key: (r) => [r.bookId, r.exerciseId, r.variant],
    what: 'bookId, exerciseId and variant',
  },
  { name: 'marks', since: 3, kind: 'mark', validate: (v) => validateMark(v, 'stored'), key: (r) => [r.id], what: 'id' },
];

/** The `version` member of a progress file's text, or 0 when there is none. */
export function profileVersion(text: string): number {
  try {
    const v = (JSON.parse(text) as { version?: unknown } | null)?.version;
    return typeof v === 'number' ? v : 0;
  } catch {
    return 0;
  }
}

/** Re-roots a record validator's issue (which starts with the record kind) at its place in the file. */
function rebase(issue: string, kind: string, base: string): string {
  return issue.startsWith(kind) && /^[.:[ ]/u.test(issue.slice(kind.length)) ? base + issue.slice(kind.length) : issue;
}

class ReaderChecker {
  constructor(
    private readonly note: (issue: string) => void,
    /** Whether as many issues were found as are kept; what is left is then counted, not checked. */
    private readonly full: () => boolean,
    private readonly skip: (entries: number) => void,
  ) {}

  /** The entries of a map of places or draws, up to the point where the issues are full. */
  private *checked(map: Obj | undefined): Generator<[string, unknown]> {
    if (map === undefined) return;
    // Keys, not entries: a map of 300,000 places would otherwise be copied whole first.
    const keys = Object.keys(map);
    for (let i = 0; i < keys.length; i++) {
      if (this.full()) {
        this.skip(keys.length - i);
        return;
      }
      yield [keys[i], map[keys[i]]];
    }
  }

  text(place: Obj, field: string, path: string, max: number, required: boolean, out: Obj): void {
    const v = place[field];
    if (v === undefined) {
      if (required) this.note(`${path}.${field}: missing; expected text`);
      return;
    }
    if (typeof v !== 'string' || chars(v) < 1 || chars(v) > max)
      this.note(`${path}.${field}: expected text of 1 to ${max} characters`);
    else put(out, field, v);
  }

  integer(place: Obj, field: string, path: string, min: number, required: boolean, out: Obj): void {
    const v = place[field];
    if (v === undefined) {
      if (required) this.note(`${path}.${field}: missing; expected an integer >= ${min}`);
      return;
    }
    if (typeof v === 'number' && Number.isFinite(v) && !Number.isInteger(v)) {
      this.note(`${path}.${field}: ${v} is not an integer; round it (stored as SQLite INTEGER)`);
    } else if (!Number.isSafeInteger(v) || (v as number) < min)
      this.note(`${path}.${field}: expected an integer >= ${min}`);
    else put(out, field, v);
  }

  unknown(value: Obj, allowed: readonly string[], path: string): void {
    for (const key of Object.keys(value))
      if (!allowed.includes(key)) this.note(`${path}.${key}: unknown field; remove it`);
  }

  object(value: unknown, path: string): Obj | undefined {
    if (value === undefined) return {};
    if (!isObject(value)) {
      this.note(`${path}: expected an object`);
      return undefined;
    }
    return value;
  }

  reader(value: unknown): ReaderPart {
    const out = emptyReaderPart();
    if (value === undefined) {
      this.note('reader: missing; expected an object (it may hold nothing)');
      return out;
    }
    if (!isObject(value)) {
      this.note('reader: expected an object');
      return out;
    }
    this.unknown(value, ['places', 'settings', 'draws'], 'reader');

    const places = this.object(value.places, 'reader.places');
    for (const [key, place] of this.checked(places)) {
      if (key === '') {
        this.note('reader.places: a book id is empty');
        continue;
      }
      const path = `reader.places.${key}`;
      if (!isObject(place)) {
        this.note(`${path}: expected an object`);
        continue;
      }
      this.unknown(place, ['chapter', 'title', 'at', 'number', 'section', 'sectionTitle'], path);
      const kept: Obj = {};
      this.text(place, 'chapter', path, 200, true, kept);
      this.text(place, 'title', path, 500, true, kept);
      this.integer(place, 'at', path, 0, true, kept);
      this.integer(place, 'number', path, 1, false, kept);
      this.text(place, 'section', path, 200, false, kept);
      this.text(place, 'sectionTitle', path, 500, false, kept);
      put(out.places, key, kept);
    }

    const settings = this.object(value.settings, 'reader.settings');
    if (settings) {
      this.unknown(settings, ['language', 'levelStep', 'reviewer'], 'reader.settings');
      if (settings.language !== undefined) {
        if (!['en', 'uk', 'ru'].includes(settings.language as string)) {
          this.note('reader.settings.language: expected a language the reader speaks: en, uk or ru');
        } else out.settings.language = settings.language;
      }
      if (settings.levelStep !== undefined) {
        if (settings.levelStep !== -1 && settings.levelStep !== 1)
          this.note('reader.settings.levelStep: expected -1 (simpler) or 1 (richer)');
        else out.settings.levelStep = settings.levelStep;
      }
      this.text(settings, 'reviewer', 'reader.settings', 120, false, out.settings);
    }

    const draws = this.object(value.draws, 'reader.draws');
    for (const [explore, counts] of this.checked(draws)) {
      if (explore === '') continue;
      const path = `reader.draws.${explore}`;
      if (!isObject(counts)) {
        this.note(`${path}: expected an object`);
        continue;
      }
      const kept: Record<string, number> = {};
      for (const [draw, count] of Object.entries(counts)) {
        if (draw === '') continue;
        this.integer(counts, draw, path, 1, true, kept);
      }
      if (Object.keys(kept).length > 0) put(out.draws, explore, kept);
    }
    return out;
  }
}

/** Reads a progress file (object or text) into a document of the current version, or refuses it with every issue. */
export function parseProfile(input: unknown): ProfileDocument {
  let value = input;
  if (typeof input === 'string') {
    if (nestsDeeperThan(input)) {
      throw new StoreError(
        'invalid-profile',
        `This file nests its values more than ${MAX_JSON_DEPTH} levels deep, which no profile export does; choose a file made by Export profile`,
      );
    }
    try {
      value = JSON.parse(input);
    } catch (error) {
      throw new StoreError(
        'invalid-profile',
        `This file is not valid JSON (${(error as Error).message}); choose a file made by Export profile`,
      );
    }
  }
  if (!isObject(value) || value.format !== PROFILE_FORMAT) {
    throw new StoreError(
      'invalid-profile',
      `This is not a Fennwold profile export: expected an object with "format": "${PROFILE_FORMAT}"`,
    );
  }
  const version = value.version;
  if (version !== 1 && version !== 2 && version !== 3 && version !== 4 && version !== 5) {
    if (typeof version === 'number' && Number.isInteger(version) && version > PROFILE_VERSION) {
      throw new StoreError(
        'unsupported-profile',
        `This profile was exported by a newer Fennwold (profile format version ${version}); ` +
          'this version reads formats up to 5. Update Fennwold, then import it again.',
      );
    }
    throw new StoreError(
      'unsupported-profile',
      `Unknown profile format version ${JSON.stringify(version) ?? 'undefined'}; this version of Fennwold reads formats 1 to 5.`,
    );
  }

  // Only the first issues are kept as text; a file of a million bad records is counted, not listed.
  const issues: string[] = [];
  let found = 0;
  let unchecked = 0;
  const note = (issue: string) => {
    found++;
    if (issues.length < MAX_ISSUES) issues.push(issue);
  };
  const allowed = [
    'format',
    'version',
    ...LISTS.filter((l) => l.since <= version).map((l) => l.name),
    ...(version >= 4 ? ['reader'] : []),
  ];
  for (const key of Object.keys(value)) if (!allowed.includes(key)) note(`profile.${key}: unknown field; remove it`);

  const doc = { format: PROFILE_FORMAT, version: PROFILE_VERSION } as ProfileDocument;
  for (const list of LISTS) {
    const records: unknown[] = [];
    (doc as unknown as Record<string, unknown[]>)[list.name] = records;
    if (list.since > version) continue;
    const raw = value[list.name];
    if (raw === undefined) {
      note(`${list.name}: missing; expected an array (it may be empty)`);
      continue;
    }
    if (!Array.isArray(raw)) {
      note(`${list.name}: expected an array`);
      continue;
    }
    const seen = new Map<string, number>();
    for (let i = 0; i < raw.length; i++) {
      // Past the cap the file is refused whatever the rest holds: checking it would only cost time.
      if (found >= MAX_ISSUES) {
        unchecked += raw.length - i;
        break;
      }
      const base = `${list.name}[${i}]`;
      try {
        const record = list.validate(raw[i], version) as Obj;
        records.push(record);
        if (list.what) {
          const key = JSON.stringify(list.key(record));
          const first = seen.get(key);
          if (first !== undefined) note(`${base}: duplicate ${list.what} (same as ${list.name}[${first}])`);
          else seen.set(key, i);
        }
      } catch (error) {
        if (!(error instanceof StoreError)) throw error;
        for (const issue of error.issues) note(rebase(issue, list.kind, base));
      }
    }
  }
  const reader = new ReaderChecker(
    note,
    () => found >= MAX_ISSUES,
    (entries) => (unchecked += entries),
  );
  doc.reader = version >= 4 ? reader.reader(value.reader) : emptyReaderPart();

  if (found > 0) {
    const lines = [
      'This profile export is invalid and was not imported:',
      ...issues.slice(0, MESSAGE_ISSUES).map((i) => `  ${i}`),
    ];
    if (found > MESSAGE_ISSUES) lines.push(`  ...and ${found - MESSAGE_ISSUES} more`);
    if (unchecked > 0)
      lines.push(`  (${unchecked} more records were not checked after the first ${MAX_ISSUES} issues)`);
    throw new StoreError('invalid-profile', lines.join('\n'), issues);
  }
  doc.reader = canonicalCopy(doc.reader, 'reader');
  return doc;
}

/**
 * The export document of a profile's records with an empty reader part. The dump's records were
 * checked when stored and come in canonical form, so the document takes its lists as they are
 * (it shares them with the dump).
 */
export function dumpDocument(dump: ProfileDump): ProfileDocument {
  const doc = { format: PROFILE_FORMAT, version: PROFILE_VERSION } as ProfileDocument;
  for (const list of LISTS) {
    (doc as unknown as Record<string, unknown[]>)[list.name] = dump[list.name];
  }
  doc.reader = emptyReaderPart();
  return doc;
}
