// Builds the shared reference vectors of the seeded stream (testdata/seeded-stream.json).
// The file is written once and then only read: the reader's tests and the
// Python grading library's tests both replay it, so a change to the generator
// that alters a number shows up on both sides.

import { toHex } from '../package/encoding';
import { Rng, fnv1a64, forSeed, graderSeed, seedKey } from './rng';

/** One kind of draw from the stream and its arguments. */
export type DrawOp =
  | { op: 'u32'; args: [] }
  | { op: 'below'; args: [number] }
  | { op: 'randint'; args: [number, number] }
  | { op: 'randreal'; args: [number, number, number] }
  | { op: 'uniform'; args: [number, number] }
  | { op: 'randvec'; args: [number, number, number] }
  | { op: 'choose'; args: [unknown[]] }
  | { op: 'shuffle'; args: [unknown[]] };

/** One draw in the reference vectors: what was asked and what came out. */
export interface DrawRecord {
  op: DrawOp['op'];
  args: unknown[];
  result: unknown;
  /** Core outputs the draw consumed. */
  outputs: number;
}

/** One draw on a stream; the vectors and their replay share this. */
export function applyDraw(rng: Rng, d: { op: string; args: unknown[] }): unknown {
  const a = d.args as never[];
  switch (d.op) {
    case 'u32':
      return rng.u32();
    case 'below':
      return rng.below(a[0]);
    case 'randint':
      return rng.randint(a[0], a[1]);
    case 'randreal':
      return rng.randreal(a[0], a[1], a[2]);
    case 'uniform':
      return rng.uniform(a[0], a[1]);
    case 'randvec':
      return rng.randvec(a[0], a[1], a[2]);
    case 'choose':
      return rng.choose(a[0] as unknown[]);
    case 'shuffle':
      return rng.shuffle(a[0] as unknown[]);
    default:
      throw new Error(`unknown draw ${d.op}`);
  }
}

const DRAWS: Array<{ op: DrawOp['op']; args: unknown[] }> = [
  { op: 'u32', args: [] },
  { op: 'below', args: [1] },
  { op: 'below', args: [6] },
  { op: 'below', args: [4294967296] },
  { op: 'below', args: [3000000000] },
  { op: 'randint', args: [1, 6] },
  { op: 'randint', args: [-5, 5] },
  { op: 'randint', args: [5, 5] },
  { op: 'randint', args: [-1000000, 1000000] },
  { op: 'randreal', args: [0, 0.3, 0.1] },
  { op: 'randreal', args: [0, 1, 0.3] },
  { op: 'randreal', args: [-2.5, 2.5, 0.25] },
  { op: 'randreal', args: [1.5, 9.75, 0.05] },
  { op: 'randreal', args: [1e-7, 1e-6, 1e-7] },
  { op: 'uniform', args: [0, 1] },
  { op: 'uniform', args: [-3, 7.5] },
  { op: 'uniform', args: [100, 100.001] },
  { op: 'randvec', args: [3, -5, 5] },
  { op: 'randvec', args: [2, 0, 1] },
  { op: 'randvec', args: [4, -1, 0] },
  { op: 'choose', args: [['a', 'b', 'c']] },
  { op: 'choose', args: [[10, 20, 30, 40, 50, 60, 70]] },
  { op: 'shuffle', args: [[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]] },
  { op: 'shuffle', args: [['only']] },
  { op: 'shuffle', args: [['x', 'y']] },
  { op: 'u32', args: [] },
];

const KEYS: Array<[string, string, number, string]> = [
  ['mechanics-101', 'ex-projectile', 0, 'vars'],
  ['mechanics-101', 'ex-projectile', 1, 'vars'],
  ['mechanics-101', 'ex-projectile', 7, 'vars'],
  ['mechanics-101', 'ex-projectile', 10, 'vars'],
  ['mechanics-101', 'ex-projectile', 1, 'equiv:a'],
  ['mechanics-101', 'ex-projectile', 1, 'order:steps'],
  ['mechanics-101', 'ex-projectile', 1, 'grader'],
  ['fennwold', 'working', 0, 'equiv:working'],
  ['', '', 0, ''],
  ['wärmelehre', 'übung-3', 123456789012, 'vars'],
];

const SEEDS: bigint[] = [0n, 1n, 42n, 0xffffffffffffffffn, 0x0123456789abcdefn, 4503599627370495n];

function record(rng: Rng): DrawRecord[] {
  return DRAWS.map((d) => {
    const before = rng.outputs;
    const result = applyDraw(rng, d);
    return { op: d.op, args: d.args, result, outputs: rng.outputs - before };
  });
}

function firstU32(rng: Rng, n: number): number[] {
  return Array.from({ length: n }, () => rng.u32());
}

/** The reference vectors of the seeded stream, which the reader's and the grading library's tests replay. */
export function buildVectors(): unknown {
  return {
    description:
      'Reference vectors of the seeded stream (FNV-1a 64 seed keys, PCG32 XSH-RR core). 64-bit values are lowercase hexadecimal texts. ' +
      'streams: forSeed(bookId, exerciseId, variant, purpose); "u32" are the first outputs of a fresh stream, "draws" are applied in order to another fresh stream of the same key. ' +
      'fromSeed: the stream seeded with initstate = seed and initseq = seed with its 32-bit halves swapped. ' +
      'graderSeed: the grader seed of (bookId, exerciseId, variant), the "grader" hash shifted right by 11 bits. ' +
      '"outputs" is how many core outputs a draw consumed.',
    fnv1a64: ['', 'a', 'foobar', 'fennwold', 'ü'].map((text) => ({
      text,
      hash: fnv1a64(text).toString(16).padStart(16, '0'),
    })),
    pcg32: [{ initstate: '2a', initseq: '36', u32: firstU32(new Rng(42n, 54n), 12) }],
    streams: KEYS.map(([bookId, exerciseId, variant, purpose]) => {
      const key = seedKey(bookId, exerciseId, variant, purpose);
      const h = fnv1a64(key);
      return {
        bookId,
        exerciseId,
        variant,
        purpose,
        key: toHex(key),
        hash: h.toString(16).padStart(16, '0'),
        graderSeed: graderSeed(bookId, exerciseId, variant),
        u32: firstU32(forSeed(bookId, exerciseId, variant, purpose), 16),
        draws: record(forSeed(bookId, exerciseId, variant, purpose)),
      };
    }),
    fromSeed: SEEDS.map((seed) => ({
      seed: seed.toString(16).padStart(16, '0'),
      u32: firstU32(Rng.fromHash(seed), 16),
      draws: record(Rng.fromHash(seed)),
    })),
  };
}
