import { describe, expect, it } from 'vitest';
import { checkFolder, SOUND_BOOK } from './check-fixtures';
import { LockError, readLock } from './lock';

const lockText = (ids: Record<string, string>, extra: Record<string, unknown> = {}) =>
  JSON.stringify({ format: 'fenn.lock', version: 1, book: 'org.example.sound', ids, ...extra }, null, 2);

/** The ids of the sound book as a lock records them. */
const SOUND_IDS = {
  cyclist: 'exercise',
  'cyclist/v': 'answer',
  runner: 'exercise',
  'runner/v': 'answer',
  speed: 'concept',
  'speed-check': 'gate',
  walker: 'exercise',
  'walker/v': 'answer',
};

const TWO_ANSWERS = SOUND_BOOK['chapters/01-speed.md'].replace(
  ':::\n\n:::{solution}',
  ':::\n\n:::{answer} number\n:id: t\n:expect: 20 s\n:units: s\n:::\n\n:::{solution}',
);

describe('readLock', () => {
  const cases: { name: string; text: string; message: string; line?: number }[] = [
    {
      name: 'a version from the future',
      text: lockText({}, { version: 2 }),
      message: 'fenn.lock has version 2, newer than this fenn understands (1)',
    },
    {
      name: 'a version written as text',
      text: lockText({}, { version: '1' }),
      message: 'fenn.lock has an unknown version "1"',
    },
    {
      name: 'another format',
      text: '{"format": "other"}',
      message: 'fenn.lock does not start with "format": "fenn.lock"',
      line: 1,
    },
    {
      name: 'no ids',
      text: '{"format": "fenn.lock", "version": 1, "book": "b"}',
      message: 'fenn.lock has no "ids" map',
    },
    {
      name: 'an unknown kind, at its line',
      text: lockText({ a: 'concept', b: 'lesson' }),
      message: 'fenn.lock gives "b" the unknown kind "lesson"',
      line: 7,
    },
    {
      name: 'released titles that are not texts',
      text: lockText({}, { released: { '01-a': 3 } }),
      message: `fenn.lock's "released" must map each released chapter's id to its title`,
      line: 6,
    },
    {
      name: 'damaged JSON, with its line',
      text: '{\n  "format": "fenn.lock",\n  "ids": { "a" "concept" }\n}\n',
      message: expect.stringMatching(/^fenn\.lock is not valid JSON \(.+\)$/) as unknown as string,
      line: 3,
    },
  ];
  it.each(cases)('$name', ({ text, message, line }) => {
    let error: unknown;
    try {
      readLock(text);
    } catch (e) {
      error = e;
    }
    expect(error).toBeInstanceOf(LockError);
    expect((error as LockError).message).toEqual(message);
    if (line !== undefined) expect((error as LockError).line).toBe(line);
  });

  it('reads a trailing comma as if it were not there', () => {
    const lock = readLock('{"format": "fenn.lock", "version": 1, "book": "b", "ids": {"a": "concept",},}');
    expect(lock.ids).toEqual({ a: 'concept' });
  });
});

describe('checkLock in a check run', () => {
  it('matches a lock holding exactly the book ids, and differs once an exercise is added', async () => {
    expect((await checkFolder({ 'fenn.lock': lockText(SOUND_IDS) })).summary.lock).toBe('matched');
    const more = `${SOUND_BOOK['chapters/01-speed.md']}\n::::{exercise} skater\n:concepts: speed\n\nHow far?\n\n:::{answer} number\n:id: d\n:expect: 3 m\n:units: m\n:::\n::::\n`;
    const result = await checkFolder({ 'fenn.lock': lockText(SOUND_IDS), 'chapters/01-speed.md': more });
    expect(result.summary.lock).toBe('differs');
    expect(result.diagnostics.filter((d) => d.file === 'fenn.lock')).toEqual([]);
  });

  it('reports an exercise removed with its answers once, as a breaking change', async () => {
    const lock = lockText({ ...SOUND_IDS, skater: 'exercise', 'skater/d': 'answer', 'skater/t': 'answer' });
    const result = await checkFolder({ 'fenn.lock': lock });
    expect(result.summary.lock).toBe('breaking');
    const removed = result.diagnostics.filter((d) => d.rule === 'lock-id-removed');
    expect(removed).toEqual([
      {
        severity: 'error',
        rule: 'lock-id-removed',
        file: 'fenn.lock',
        line: 14,
        message:
          'breaking change: exercise "skater" (with its 2 answers) is in fenn.lock but no longer in the book, and learner progress is keyed by it',
        fix: 'restore the id in ::::{exercise} skater (change its text freely, never its id). To retire it on purpose, change "exercise" to "retired:exercise" on this line of fenn.lock (its answers are retired with it): the id is then never used again, and learners\' history for it is archived, not deleted (SPEC 12)',
      },
    ]);
  });

  it('takes a retired exercise with live answer entries as no error, and the lock as to be rewritten', async () => {
    const lock = lockText({ ...SOUND_IDS, skater: 'retired:exercise', 'skater/d': 'answer' });
    const result = await checkFolder({ 'fenn.lock': lock });
    expect(result.diagnostics).toEqual([]);
    expect(result.summary.lock).toBe('differs');
  });

  it('reports a removed answer of a live exercise with its restore hint', async () => {
    const result = await checkFolder({
      'fenn.lock': lockText({ ...SOUND_IDS, 'runner/t': 'answer' }),
    });
    expect(result.diagnostics.map((d) => [d.rule, d.message, d.fix])).toEqual([
      [
        'lock-id-removed',
        'breaking change: answer "t" of exercise "runner" is in fenn.lock but no longer in the book, and learner progress is keyed by it',
        'restore :id: t on that {answer} of exercise "runner" (change its text freely, never its id). To retire it on purpose, change "answer" to "retired:answer" on this line of fenn.lock: the id is then never used again, and learners\' history for it is archived, not deleted (SPEC 12)',
      ],
    ]);
    const back = await checkFolder({
      'fenn.lock': lockText({ ...SOUND_IDS, 'runner/t': 'answer' }),
      'chapters/01-speed.md': TWO_ANSWERS,
    });
    expect(back.summary.lock).toBe('matched');
  });

  it('reports an id given to another kind, and a retired id used again, at the new definition', async () => {
    const result = await checkFolder({
      'fenn.lock': lockText({ ...SOUND_IDS, runner: 'gate', 'speed-check': 'retired:explore' }),
    });
    expect(result.summary.lock).toBe('breaking');
    expect(result.diagnostics.map((d) => [d.rule, d.file, d.line, d.directive, d.message])).toEqual([
      [
        'lock-kind-changed',
        'chapters/01-speed.md',
        3,
        'exercise runner',
        `breaking change: "runner" was a gate in fenn.lock and is now an exercise; learner progress recorded for the gate would be read as the exercise's`,
      ],
      [
        'id-reused',
        'chapters/01-speed.md',
        19,
        'gate speed-check',
        `gate "speed-check" reuses an id that fenn.lock marks as retired (it was an explore); ids are never reused, because learners' recorded progress for the old explore would attach to this gate`,
      ],
    ]);
  });

  it('reports a changed book id and a damaged lock without crashing', async () => {
    const other = await checkFolder({
      'fenn.lock': lockText(SOUND_IDS).replace('org.example.sound', 'org.example.old'),
    });
    expect(other.diagnostics).toEqual([
      expect.objectContaining({
        rule: 'lock-book-changed',
        line: 4,
        message:
          'fenn.lock belongs to book "org.example.old", but book.yml now says "org.example.sound"; a book id is stable forever and learner progress is keyed by it',
        fix: 'restore id: org.example.old in book.yml; a different book needs its own folder',
      }),
    ]);
    const damaged = await checkFolder({ 'fenn.lock': '{\n  "format": "fenn.lock",\n  "ids": {\n' });
    expect(damaged.summary.lock).toBe('invalid');
    expect(damaged.diagnostics).toEqual([
      expect.objectContaining({ rule: 'lock-invalid', severity: 'error', file: 'fenn.lock', line: expect.any(Number) }),
    ]);
    expect(damaged.diagnostics[0].fix).toMatch(/^correct fenn\.lock at line \d+, or restore it from version control/);
  });

  it('does not report removed ids while a chapter has an error', async () => {
    const result = await checkFolder({
      'fenn.lock': lockText({ ...SOUND_IDS, skater: 'exercise' }),
      'chapters/02-broken.md': '# Broken\n\n::::{exercise}\n::::\n',
    });
    expect(result.diagnostics.filter((d) => d.rule === 'lock-id-removed')).toEqual([]);
    expect(result.diagnostics.some((d) => d.severity === 'error')).toBe(true);
  });
});
