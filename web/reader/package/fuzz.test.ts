// Damaged packages of every kind must end in an opened book or a refusal with a
// known code: never an internal error, an exception that escapes, or a hang.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { readBookPackage } from './open';
import { peekZipFile } from './zip';
import { PackageError } from './errors';
import { minisignKey, minisignedFiles, sampleFiles, tempDir, utf8, zipFiles, infoZip } from './fixtures/build';

/** A small seeded generator, so that a failing case can be replayed. */
function mulberry32(seed: number) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const KNOWN_CODES = new Set([
  'zip-corrupt',
  'zip-unsupported',
  'zip-too-many-entries',
  'zip-symlink',
  'zip-unsafe-path',
  'zip-duplicate',
  'zip-too-large',
  'zip-ratio',
  'json',
  'layout',
  'book',
]);

function centralRecords(bytes: Uint8Array): number[] {
  const at: number[] = [];
  for (let i = 0; i + 4 <= bytes.length; i++) {
    if (bytes[i] === 0x50 && bytes[i + 1] === 0x4b && bytes[i + 2] === 1 && bytes[i + 3] === 2) at.push(i);
  }
  return at;
}

function localHeaders(bytes: Uint8Array): number[] {
  const at: number[] = [];
  for (let i = 0; i + 4 <= bytes.length; i++) {
    if (bytes[i] === 0x50 && bytes[i + 1] === 0x4b && bytes[i + 2] === 3 && bytes[i + 3] === 4) at.push(i);
  }
  return at;
}

/** Swaps the byte blocks [a, a2) and [b, b2) (a2 <= b), keeping everything else in place. */
function swapBlocks(bytes: Uint8Array, a: number, a2: number, b: number, b2: number): Uint8Array {
  return new Uint8Array([
    ...bytes.subarray(0, a),
    ...bytes.subarray(b, b2),
    ...bytes.subarray(a2, b),
    ...bytes.subarray(a, a2),
    ...bytes.subarray(b2),
  ]);
}

type Mutation = (bytes: Uint8Array, rand: () => number) => Uint8Array;
const pick = (rand: () => number, n: number) => Math.floor(rand() * n);

const mutations: Record<string, Mutation> = {
  bitFlips(bytes, rand) {
    const out = bytes.slice();
    const flips = 1 + pick(rand, 8);
    for (let i = 0; i < flips; i++) out[pick(rand, out.length)] ^= 1 << pick(rand, 8);
    return out;
  },
  // Flips inside the last 200 bytes hit the directory and end record far more often.
  tailFlips(bytes, rand) {
    const out = bytes.slice();
    const flips = 1 + pick(rand, 4);
    for (let i = 0; i < flips; i++) out[out.length - 1 - pick(rand, Math.min(200, out.length))] ^= 1 << pick(rand, 8);
    return out;
  },
  byteSets(bytes, rand) {
    const out = bytes.slice();
    const values = [0, 0xff, 0x7f, 0x80, 1];
    for (let i = 0; i < 3; i++) out[pick(rand, out.length)] = values[pick(rand, values.length)];
    return out;
  },
  truncation(bytes, rand) {
    return bytes.slice(0, pick(rand, bytes.length));
  },
  cutInside(bytes, rand) {
    const at = pick(rand, bytes.length);
    return new Uint8Array([...bytes.subarray(0, at), ...bytes.subarray(at + 1 + pick(rand, 64))]);
  },
  insertion(bytes, rand) {
    const at = pick(rand, bytes.length);
    const extra = Array.from({ length: 1 + pick(rand, 16) }, () => pick(rand, 256));
    return new Uint8Array([...bytes.subarray(0, at), ...extra, ...bytes.subarray(at)]);
  },
  swappedCentralRecords(bytes, rand) {
    const recs = centralRecords(bytes);
    const end = bytes.length - 22;
    if (recs.length < 2) return bytes;
    const i = pick(rand, recs.length - 1);
    const j = i + 1 + pick(rand, recs.length - 1 - i);
    const endOf = (k: number) => (k + 1 < recs.length ? recs[k + 1] : end);
    return swapBlocks(bytes, recs[i], endOf(i), recs[j], endOf(j));
  },
  swappedEntries(bytes, rand) {
    const locals = localHeaders(bytes);
    const cd = centralRecords(bytes)[0] ?? bytes.length;
    if (locals.length < 2) return bytes;
    const i = pick(rand, locals.length - 1);
    const j = i + 1 + pick(rand, locals.length - 1 - i);
    const endOf = (k: number) => (k + 1 < locals.length ? locals[k + 1] : cd);
    return swapBlocks(bytes, locals[i], endOf(i), locals[j], endOf(j));
  },
};

let tmp: ReturnType<typeof tempDir>;
let bases: Uint8Array[];

beforeAll(() => {
  tmp = tempDir();
  const key = minisignKey(tmp.dir);
  const files = sampleFiles();
  files.set('graders/g.py', utf8('def grade(sub, seed):\n    return None\n' + '# padding line\n'.repeat(200)));
  files.set('print/book.pdf', utf8('%PDF-1.4\n'.repeat(50)));
  files.set('print/pages.json', utf8('{"version":1,"total":3,"chapters":{}}'));
  const signed = minisignedFiles(files, key);
  bases = [zipFiles(signed), infoZip(signed), zipFiles(signed, { store: true })];
});
afterAll(() => tmp.remove());

test('a few thousand damaged packages all end in a book or a known refusal', async () => {
  const rand = mulberry32(20261216);
  const names = Object.keys(mutations);
  const outcomes: Record<string, number> = {};
  let slowest: { ms: number; bytes: Uint8Array; name: string } = { ms: 0, bytes: new Uint8Array(), name: '' };
  const CASES = 3000;
  for (let n = 0; n < CASES; n++) {
    const base = bases[n % bases.length];
    const name = names[n % names.length];
    const bytes = mutations[name](base, rand);
    const started = performance.now();
    const result = await readBookPackage(bytes, `case-${n}.fenn`);
    const ms = performance.now() - started;
    if (ms > slowest.ms) slowest = { ms, bytes, name };
    if (result.ok) {
      const origin = result.opened.origin;
      expect(
        origin.kind === 'package' &&
          ['signed', 'unsigned', 'modified', 'bad-signature'].includes(origin.verification.status),
      ).toBe(true);
      await result.opened.printEdition?.read();
      outcomes.ok = (outcomes.ok ?? 0) + 1;
    } else {
      const { code, say, detail } = result.refusal;
      if (!KNOWN_CODES.has(code) || say.key === 'refusal.unreadableBook') {
        throw new Error(`case ${n} (${name}): unexpected refusal ${code} ${say.key}: ${detail}`);
      }
      outcomes[code] = (outcomes[code] ?? 0) + 1;
    }
    // The ranged reader meets the same damage: it answers or refuses, nothing else.
    try {
      await peekZipFile(bytes.length, async (s, l) => bytes.slice(s, s + l), 'manifest.json');
    } catch (err) {
      if (!(err instanceof PackageError)) throw new Error(`case ${n} (${name}): ranged read threw ${String(err)}`);
    }
  }
  // Both roads were exercised, and no single case took long: the slowest is timed again, where a
  // pause of a loaded machine does not repeat but damage that costs real work does, beside a whole
  // undamaged package read in the same run.
  expect(outcomes.ok).toBeGreaterThan(0);
  expect(outcomes['zip-corrupt']).toBeGreaterThan(0);
  const again = await fastestOf(3, () => readBookPackage(slowest.bytes, 'slowest.fenn'));
  const anchor = await fastestOf(3, () => readBookPackage(bases[0], 'undamaged.fenn'));
  const said = `the slowest case (${slowest.name}, ${slowest.ms.toFixed(0)} ms) again beside an undamaged book (${anchor.toFixed(0)} ms)`;
  expect(again, said).toBeLessThan(10 * anchor + 50);
}, 120_000);

/** The shortest of `times` runs of `run`, in milliseconds. */
async function fastestOf(times: number, run: () => Promise<unknown>): Promise<number> {
  let best = Infinity;
  for (let i = 0; i < times; i++) {
    const started = performance.now();
    await run();
    best = Math.min(best, performance.now() - started);
  }
  return best;
}

/** A random JSON value, nested at most `depth` levels. */
function randomJson(rand: () => number, depth = 2): unknown {
  const kinds = depth > 0 ? 9 : 7;
  switch (pick(rand, kinds)) {
    case 0:
      return null;
    case 1:
      return pick(rand, 2) === 0;
    case 2:
      return [0, 1, -1, 2, 1.5, 1e300, Number.MAX_SAFE_INTEGER + 2][pick(rand, 7)];
    case 3:
      return [
        '',
        ' ',
        'x',
        'e',
        'math@1',
        'python@2026.1',
        'assets/a.png',
        '1.0.0',
        'content/01-distance-and-time.json',
      ][pick(rand, 9)];
    case 4:
      return 'in-progress';
    case 5:
      return ['young', 'adult'][pick(rand, 2)];
    case 6:
      return [];
    case 7:
      return Array.from({ length: pick(rand, 3) + 1 }, () => randomJson(rand, depth - 1));
    default: {
      const keys = [
        'id',
        'title',
        'number',
        'content',
        'capabilities',
        'chapters',
        'note',
        'version',
        'requires',
        'section',
        'log',
        'firstChapter',
        'after',
      ];
      return Object.fromEntries(
        Array.from({ length: pick(rand, 4) + 1 }, () => [keys[pick(rand, keys.length)], randomJson(rand, depth - 1)]),
      );
    }
  }
}

test('manifests and graphs with members of every wrong type are refused with a sentence, never an internal error', async () => {
  const rand = mulberry32(7);
  const manifestKeys = [
    'format',
    'formatVersion',
    'id',
    'title',
    'version',
    'spec',
    'language',
    'license',
    'authors',
    'capabilities',
    'expr',
    'cover',
    'backCover',
    'subtitle',
    'description',
    'edition',
    'series',
    'audience',
    'whatsNew',
    'parts',
    'front',
    'back',
    'chapters',
    'coming',
    'status',
    'showComing',
  ];
  const base = sampleFiles();
  const manifest = JSON.parse(new TextDecoder().decode(base.get('manifest.json')));
  const graph = JSON.parse(new TextDecoder().decode(base.get('graph.json')));
  const seen = { ok: 0, refused: 0 };
  for (let n = 0; n < 1500; n++) {
    const m = structuredClone(manifest);
    const g = structuredClone(graph);
    const edits = 1 + pick(rand, 3);
    for (let e = 0; e < edits; e++) {
      const target = pick(rand, 4);
      if (target === 0) delete m[manifestKeys[pick(rand, manifestKeys.length)]];
      else if (target === 1) m[manifestKeys[pick(rand, manifestKeys.length)]] = randomJson(rand);
      else if (target === 2)
        m.chapters = Array.isArray(m.chapters) ? [...m.chapters, randomJson(rand)] : randomJson(rand);
      else g.concepts = pick(rand, 2) ? { x: randomJson(rand) } : randomJson(rand);
    }
    const files = new Map(base);
    files.set('manifest.json', utf8(JSON.stringify(m)));
    files.set('graph.json', utf8(JSON.stringify(g)));
    const r = await readBookPackage(zipFiles(files), 'x.fenn');
    if (r.ok) seen.ok++;
    else {
      seen.refused++;
      if (r.refusal.say.key === 'refusal.unreadableBook') {
        throw new Error(`case ${n}: internal error ${r.refusal.detail} for ${JSON.stringify(m)} ${JSON.stringify(g)}`);
      }
    }
  }
  expect(seen.ok).toBeGreaterThan(0);
  expect(seen.refused).toBeGreaterThan(0);
}, 120_000);
