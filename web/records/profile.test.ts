import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { StoreError } from './errors';
import { openNodeSqlite } from './node-sqlite';
import { parseProfile, profileVersion } from './profile';
import { LearnerStore, MemoryStore } from './store';
import { attempt } from './testing/records';

const dir = mkdtempSync(join(tmpdir(), 'fenn-profile-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));
let n = 0;

const stored = attempt({ id: 7 });
const v1 = {
  format: 'fennwold-profile',
  version: 1,
  books: [],
  attempts: [stored],
  shown: [],
  predictions: [],
  concepts: [],
  gates: [],
};
const v3 = { ...v1, version: 3, hints: [], working: [], scratch: [], marks: [] };
const v4 = { ...v3, version: 4, reader: {} };
const v5 = { ...v4, version: 5 };
const plot = { rows: [{ line: 1, series: 3 }], lo: -4, hi: 4, x: 0.5, ranged: false, sliders: { a: 2 } };
const plotted = { bookId: 'b', exerciseId: 'e', variant: 0, lines: ['note', 'a*x^2'], updatedAt: 9, plot };

function refusal(input: unknown): { code: string; message: string; issues: readonly string[] } {
  try {
    parseProfile(input);
  } catch (error) {
    expect(error).toBeInstanceOf(StoreError);
    const e = error as StoreError;
    return { code: e.code, message: e.message, issues: e.issues };
  }
  throw new Error('accepted');
}

describe('parseProfile', () => {
  it('reads a version-1 file into a current document with empty newer lists', () => {
    expect(parseProfile(JSON.stringify(v1))).toEqual({
      format: 'fennwold-profile',
      version: 5,
      books: [],
      attempts: [stored],
      shown: [],
      hints: [],
      predictions: [],
      concepts: [],
      gates: [],
      working: [],
      scratch: [],
      marks: [],
      reader: { places: {}, settings: {}, draws: {} },
    });
  });

  it('keeps a valid reader part in canonical form and drops empty draw keys', () => {
    const doc = parseProfile({
      ...v4,
      reader: {
        places: { bk: { title: 'T', chapter: 'c', at: 3, number: 2 } },
        settings: { reviewer: 'Ann', language: 'uk', levelStep: -1 },
        draws: { ex: { d: 2, '': 5 }, '': { d: 1 }, empty: {} },
      },
    });
    expect(doc.reader).toEqual({
      places: { bk: { at: 3, chapter: 'c', number: 2, title: 'T' } },
      settings: { language: 'uk', levelStep: -1, reviewer: 'Ann' },
      draws: { ex: { d: 2 } },
    });
    expect(Object.keys(doc.reader.places.bk)).toEqual(['at', 'chapter', 'number', 'title']);
  });

  it('reads ids named __proto__ in the reader part as data', () => {
    const text = JSON.stringify({ ...v4, reader: { places: {}, draws: {} } })
      .replace('"places":{}', '"places":{"__proto__":{"title":"T","chapter":"c","at":1}}')
      .replace('"draws":{}', '"draws":{"__proto__":{"__proto__":2}}');
    const doc = parseProfile(text);
    expect(Object.getPrototypeOf(doc.reader.places)).toBe(Object.prototype);
    expect(JSON.stringify(doc.reader)).toBe(
      '{"draws":{"__proto__":{"__proto__":2}},"places":{"__proto__":{"at":1,"chapter":"c","title":"T"}},"settings":{}}',
    );
  });

  it.each([
    ['{', 'invalid-profile', /^This file is not valid JSON \(.+\); choose a file made by Export profile$/],
    [
      '[]',
      'invalid-profile',
      /^This is not a Fennwold profile export: expected an object with "format": "fennwold-profile"$/,
    ],
    [
      { ...v4, version: 6 },
      'unsupported-profile',
      /^This profile was exported by a newer Fennwold \(profile format version 6\); this version reads formats up to 5\. Update Fennwold, then import it again\.$/,
    ],
    [
      { ...v4, version: '4' },
      'unsupported-profile',
      /^Unknown profile format version "4"; this version of Fennwold reads formats 1 to 5\.$/,
    ],
    [{ ...v4, version: 0 }, 'unsupported-profile', /^Unknown profile format version 0;/],
  ])('refuses %j', (input, code, message) => {
    const r = refusal(input);
    expect(r.code).toBe(code);
    expect(r.message).toMatch(message);
  });

  it('keeps the scratch plot of a version-5 file', () => {
    expect(parseProfile(JSON.stringify({ ...v5, working: [plotted] })).working).toEqual([plotted]);
  });

  it.each([
    [
      'a scratch plot in a version-4 file',
      { ...v4, working: [plotted] },
      ['working[0].plot: unknown field; remove it'],
    ],
    [
      'a plot drawing a line the record does not hold, twice in one series',
      {
        ...v5,
        working: [
          {
            ...plotted,
            plot: {
              ...plot,
              rows: [
                { line: 2, series: 0 },
                { line: 1, series: 0 },
              ],
            },
          },
        ],
      },
      [
        'working[0].plot.rows[0].line: expected the place of one of the 2 lines, from 0',
        'working[0].plot.rows[1].series: series 0 is used twice',
      ],
    ],
    [
      'a plot with a range turned round, a far marker and a slider past its end',
      { ...v5, working: [{ ...plotted, plot: { ...plot, lo: 3, hi: 1, x: 1e12, sliders: { a: 9, '1b': 0 } } }] },
      [
        'working[0].plot.x: expected a number from -1000000000 to 1000000000',
        'working[0].plot.hi: expected more than lo',
        'working[0].plot.sliders.a: expected a number from -5 to 5',
        'working[0].plot.sliders: "1b" is no letter name',
      ],
    ],
    [
      'seven plotted rows and a missing flag',
      {
        ...v5,
        working: [
          {
            ...plotted,
            plot: { ...plot, ranged: undefined, rows: Array.from({ length: 7 }, (_, i) => ({ line: 0, series: i })) },
          },
        ],
      },
      ['working[0].plot.rows: 7 rows; at most 6 are drawn', 'working[0].plot.ranged: expected true or false'],
    ],
    ['a reader part in a version-3 file', { ...v3, reader: {} }, ['profile.reader: unknown field; remove it']],
    [
      'a version-4 file without its reader part',
      { ...v3, version: 4 },
      ['reader: missing; expected an object (it may hold nothing)'],
    ],
    [
      'a duplicate id',
      { ...v1, attempts: [stored, attempt({ id: 7, ts: 11 })] },
      ['attempts[1]: duplicate id (same as attempts[0])'],
    ],
    [
      'an attempt without id',
      { ...v1, attempts: [attempt({ id: undefined })] },
      ['attempts[0].id: missing; expected an integer >= 1'],
    ],
    [
      'missing and mistyped lists',
      { ...v1, shown: undefined, gates: {} },
      ['shown: missing; expected an array (it may be empty)', 'gates: expected an array'],
    ],
    [
      'duplicate keys of keyed tables',
      {
        ...v1,
        books: [
          { bookId: 'b', version: '1', installedAt: 1 },
          { bookId: 'b', version: '2', installedAt: 1 },
        ],
        concepts: [
          { bookId: 'b', conceptId: 'c', state: 'open' },
          { bookId: 'b', conceptId: 'c', state: 'learned' },
        ],
      },
      [
        'books[1]: duplicate bookId (same as books[0])',
        'concepts[1]: duplicate bookId and conceptId (same as concepts[0])',
      ],
    ],
    [
      'record issues under their place in the file',
      {
        ...v1,
        shown: [{ bookId: 'b', exerciseId: 'e', variant: -1, ts: 1, x: 1 }],
        attempts: [attempt({ id: 7, submission: { v: NaN } })],
      },
      [
        'attempts[0].submission.v is NaN, which JSON cannot hold; store null or a finite number',
        'shown[0].x: unknown field; remove it',
        'shown[0].variant: expected an integer >= 0',
      ],
    ],
    [
      'a bad reader part',
      {
        ...v4,
        reader: {
          places: { '': {}, bk: { chapter: '', at: -1, extra: 1 } },
          settings: { language: 'de', levelStep: 0, reviewer: 'x'.repeat(121), theme: 1 },
          draws: { ex: { d: 0 } },
          more: 1,
        },
      },
      [
        'reader.more: unknown field; remove it',
        'reader.places: a book id is empty',
        'reader.places.bk.extra: unknown field; remove it',
        'reader.places.bk.chapter: expected text of 1 to 200 characters',
        'reader.places.bk.title: missing; expected text',
        'reader.places.bk.at: expected an integer >= 0',
        'reader.settings.theme: unknown field; remove it',
        'reader.settings.language: expected a language the reader speaks: en, uk or ru',
        'reader.settings.levelStep: expected -1 (simpler) or 1 (richer)',
        'reader.settings.reviewer: expected text of 1 to 120 characters',
        'reader.draws.ex.d: expected an integer >= 1',
      ],
    ],
  ])('lists the issues of %s', (_t, input, issues) => {
    const r = refusal(input);
    expect(r.code).toBe('invalid-profile');
    expect(r.issues).toEqual(issues);
    expect(r.message.split('\n')[0]).toBe('This profile export is invalid and was not imported:');
  });

  it('refuses hostile files in bounded time and memory: a flood of bad records, bad places, deep nesting', () => {
    const bad = { id: 'x' };
    // The floods are written as text: building them as objects first took longer than the refusal.
    const withList = (name: string, json: string) => {
      const rest = JSON.stringify({ ...v4, [name]: 0 });
      return rest.replace(`"${name}":0`, () => `"${name}":${json}`);
    };
    const cases = [
      {
        what: '300,000 invalid attempts',
        text: withList('attempts', `[${`${JSON.stringify(bad)},`.repeat(299999)}${JSON.stringify(bad)}]`),
        says: /\.\.\.and \d+ more\n {2}\(29\d{4} more records were not checked after the first 200 issues\)$/,
      },
      {
        what: '300,000 bad places',
        text: withList('reader', `{"places":{${Array.from({ length: 300000 }, (_, i) => `"b${i}":1`).join(',')}}}`),
        says: /\.\.\.and \d+ more\n {2}\(299800 more records were not checked after the first 200 issues\)$/,
      },
      {
        what: 'arrays nested 5,000,000 deep',
        text: `{"format":"fennwold-profile","version":4,"attempts":${'['.repeat(5000000)}${']'.repeat(5000000)}}`,
        says: /nests its values more than 64 levels deep/,
      },
      {
        what: 'objects nested 65 deep inside a string-laden list',
        text: `{"format":"fennwold-profile","version":4,"x":["[[[[{",${'{"a":'.repeat(65)}1${'}'.repeat(65)}]}`,
        says: /nests its values more than 64 levels deep/,
      },
    ];
    for (const c of cases) {
      const before = process.memoryUsage().heapUsed;
      const started = performance.now();
      const { code, message, issues } = refusal(c.text);
      const took = performance.now() - started;
      expect(code, c.what).toBe('invalid-profile');
      expect(message, c.what).toMatch(c.says);
      expect(issues.length, c.what).toBeLessThanOrEqual(200);
      // For hangs and blow-ups, not speed: far above a plain import's time and memory.
      expect(took, c.what).toBeLessThan(60000);
      expect(process.memoryUsage().heapUsed - before, c.what).toBeLessThan(256 * 1024 * 1024);
    }
    // Nesting as deep as a real export's, and brackets inside strings, still read.
    const bracketed = attempt({ id: 8, exerciseId: '[{'.repeat(100) });
    expect(parseProfile(JSON.stringify({ ...v4, attempts: [bracketed] })).attempts).toEqual([bracketed]);
  });

  it('reads the version of a file for the panel', () => {
    expect([profileVersion(JSON.stringify(v4)), profileVersion('{'), profileVersion('{"version":"4"}')]).toEqual([
      4, 0, 0,
    ]);
  });
});

const backends: [string, () => Promise<LearnerStore>][] = [
  ['memory', async () => new MemoryStore()],
  ['sqlite', async () => LearnerStore.open(openNodeSqlite(join(dir, `p${n++}.sqlite3`)))],
];

describe.each(backends)('export and import on %s', (_name, make) => {
  async function filled(): Promise<LearnerStore> {
    const s = await make();
    await s.installBook({ bookId: 'b', version: '1', installedAt: 1, runtimeProfile: 'py' });
    await s.addAttempt(attempt({ submission: { z: 1, a: 2 }, durationMs: 5 }));
    await s.addShown({ bookId: 'b', exerciseId: 'e', variant: 1, ts: 3 });
    await s.addHint({ bookId: 'b', exerciseId: 'e', variant: 1, ts: 4, hint: 0, requested: true });
    await s.addPrediction({ bookId: 'b', exploreId: 'x', ts: 5, answer: [1, 2], correct: true });
    await s.upsertConcept({ bookId: 'b', conceptId: 'c', state: 'learned', card: { due: 'x' }, dueAt: 9 });
    await s.recordGatePass({ bookId: 'b', gateId: 'g', passedAt: 6 });
    await s.saveWorking({ bookId: 'b', exerciseId: 'e', variant: 0, lines: ['a'], updatedAt: 7 });
    await s.saveScratch({
      bookId: 'b',
      exerciseId: 'e',
      variant: 0,
      strokes: [{ pointer: 'pen', points: [1, 2, 0.5] }],
      updatedAt: 7,
    });
    await s.addMark({
      bookId: 'b',
      chapter: 'c1',
      kind: 'bookmark',
      anchor: { section: 's', paragraph: 1, quote: 'q' },
      createdAt: 8,
      updatedAt: 8,
    });
    return s;
  }

  it('exports canonical records and imports them back into an empty profile unchanged', async () => {
    const source = await filled();
    const doc = await source.exportProfile();
    expect(Object.keys(doc)).toEqual([
      'format',
      'version',
      'books',
      'attempts',
      'shown',
      'hints',
      'predictions',
      'concepts',
      'gates',
      'working',
      'scratch',
      'marks',
      'reader',
    ]);
    expect(Object.keys(doc.attempts[0])).toEqual([...Object.keys(doc.attempts[0])].sort());
    expect(JSON.stringify(await source.exportProfile())).toBe(JSON.stringify(doc));
    const target = await make();
    await target.importProfile(JSON.stringify(doc));
    expect(await target.exportProfile()).toEqual(doc);
    expect(await target.addAttempt(attempt({ ts: 20 }))).toBe(2);
  });

  it('refuses to import over progress unless asked to replace it, and rolls back a failed import', async () => {
    const doc = await (await filled()).exportProfile();
    const target = await make();
    await target.addShown({ bookId: 'other', exerciseId: 'e', variant: 0, ts: 1 });
    await expect(target.importProfile(doc)).rejects.toMatchObject({
      code: 'profile-not-empty',
      message: 'This profile already has progress. Import into a new profile, or pass { replace: true } to replace it',
    });
    await target.importProfile(doc, { replace: true });
    expect(await target.listShown('other')).toEqual([]);
    expect(await target.exportProfile()).toEqual(doc);

    const clash = {
      ...doc,
      working: [doc.working[0], { ...doc.working[0], variant: 1 }],
      gates: [] as typeof doc.gates,
    };
    const broken = await make();
    await broken.addShown({ bookId: 'keep', exerciseId: 'e', variant: 0, ts: 1 });
    // A write that fails half-way (the clear already ran) must leave the profile as it was.
    (broken.backend as { putScratch: unknown }).putScratch = async () => {
      throw new Error('disk full');
    };
    await expect(broken.importProfile(clash, { replace: true })).rejects.toThrow('disk full');
    expect((await broken.listShown('keep')).length).toBe(1);
    expect(await broken.listBooks()).toEqual([]);
  });
});
