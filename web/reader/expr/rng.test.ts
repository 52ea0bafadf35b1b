import { readFileSync, writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { Rng, figureHash, fnv1a64, forSeed, graderSeed, seedKey } from './rng';
import { applyDraw, buildVectors } from './seeded-vectors';

const vectorPath = resolve(__dirname, '../../../testdata/seeded-stream.json');

describe('published reference vectors', () => {
  it.each([
    ['', 'cbf29ce484222325'],
    ['a', 'af63dc4c8601ec8c'],
    ['foobar', '85944171f73967e8'],
  ])('FNV-1a 64 of %j', (text, hash) => {
    expect(fnv1a64(text).toString(16).padStart(16, '0')).toBe(hash);
  });

  it('PCG32 demo stream (initstate 42, initseq 54)', () => {
    const rng = new Rng(42n, 54n);
    const out = Array.from({ length: 6 }, () => rng.u32().toString(16).padStart(8, '0'));
    expect(out).toEqual(['a15c02b7', '7b47f409', 'ba1d3330', '83d2f293', 'bfa4784b', 'cbed606e']);
  });
});

describe('shared vector file', () => {
  if (process.env.FENN_WRITE_VECTORS === '1') {
    writeFileSync(vectorPath, JSON.stringify(buildVectors(), null, 2) + '\n');
  }
  const file = JSON.parse(readFileSync(vectorPath, 'utf8'));

  it('the generator still gives exactly the committed numbers', () => {
    expect(JSON.parse(JSON.stringify(buildVectors()))).toEqual(file);
  });

  it('replays every stream from its key', () => {
    for (const s of file.streams) {
      const key = seedKey(s.bookId, s.exerciseId, s.variant, s.purpose);
      expect(Buffer.from(key).toString('hex')).toBe(s.key);
      expect(fnv1a64(key).toString(16).padStart(16, '0')).toBe(s.hash);
      expect(graderSeed(s.bookId, s.exerciseId, s.variant)).toBe(s.graderSeed);
      const a = forSeed(s.bookId, s.exerciseId, s.variant, s.purpose);
      expect(s.u32.map(() => a.u32())).toEqual(s.u32);
      const b = forSeed(s.bookId, s.exerciseId, s.variant, s.purpose);
      for (const d of s.draws) {
        const before = b.outputs;
        expect(applyDraw(b, d)).toEqual(d.result);
        expect(b.outputs - before).toBe(d.outputs);
      }
    }
  });

  it('replays every stream from a bare seed', () => {
    for (const s of file.fromSeed) {
      const a = Rng.fromHash(BigInt('0x' + s.seed));
      expect(s.u32.map(() => a.u32())).toEqual(s.u32);
    }
  });
});

describe('seed keys', () => {
  it('writes the variant as its decimal digits', () => {
    expect(Array.from(seedKey('b', 'e', 7, 'p'))).toEqual([0x62, 0, 0x65, 0, 0x37, 0, 0x70]);
    expect(Array.from(seedKey('b', 'e', 10, 'p'))).toEqual([0x62, 0, 0x65, 0, 0x31, 0x30, 0, 0x70]);
  });

  it('gives the same sequence for the same key and unrelated ones when any text changes', () => {
    const draw = (r: Rng) => Array.from({ length: 8 }, () => r.u32());
    const base = draw(forSeed('book', 'ex', 1, 'vars'));
    expect(draw(forSeed('book', 'ex', 1, 'vars'))).toEqual(base);
    for (const other of [
      forSeed('book2', 'ex', 1, 'vars'),
      forSeed('book', 'ex2', 1, 'vars'),
      forSeed('book', 'ex', 10, 'vars'),
      forSeed('book', 'ex', 1, 'equiv:a'),
    ]) {
      const seq = draw(other);
      expect(seq.filter((x, i) => x === base[i]).length).toBe(0);
    }
  });

  it('grader seed is the top 53 bits of the grader hash', () => {
    const h = fnv1a64(seedKey('bk', 'ex', 3, 'grader'));
    const seed = graderSeed('bk', 'ex', 3);
    expect(seed).toBeLessThan(2 ** 53);
    expect(BigInt(seed)).toBe(h >> 11n);
  });

  it('figure streams differ per press, item and step and repeat for the same ones', () => {
    const id = { explore: 'ex1', seed: 0 };
    expect(figureHash(id, 0, 'x')).toBe(figureHash(id, 0, 'x'));
    const hs = new Set([
      figureHash(id, 0, 'x'),
      figureHash(id, 1, 'x'),
      figureHash(id, 0, 'y'),
      figureHash(id, 0, 'x', 1),
    ]);
    expect(hs.size).toBe(4);
    expect(figureHash(id, 0, 'x')).toBe(fnv1a64(Buffer.from('fenn-draws\0ex1\x000\x000\0x\x000', 'utf8')));
  });
});

describe('drawing operations', () => {
  const rng = () => forSeed('b', 'e', 0, 'vars');

  it('below(1) returns 0 and consumes one output; below(2^32) returns the raw output', () => {
    const a = rng();
    expect(a.below(1)).toBe(0);
    expect(a.outputs).toBe(1);
    const raw = rng();
    raw.u32();
    const second = raw.u32();
    const b = rng();
    b.u32();
    expect(b.below(4294967296)).toBe(second);
  });

  it.each([
    [() => rng().below(0), 'below(0): n must be an integer in 1..2^32'],
    [() => rng().below(4294967297), 'below(4294967297): n must be an integer in 1..2^32'],
    [() => rng().below(1.5), 'below(1.5): n must be an integer in 1..2^32'],
    [() => rng().randint(1, 0), 'randint(1, 0): bounds must be integers with lo <= hi'],
    [() => rng().randint(1.5, 3), 'randint(1.5, 3): bounds must be integers with lo <= hi'],
    [() => rng().randreal(1, 2, 0), 'randreal(1, 2, 0): need step > 0 and lo <= hi'],
    [() => rng().randreal(3, 2, 0.1), 'randreal(3, 2, 0.1): need step > 0 and lo <= hi'],
    [() => rng().randreal(0, 1e10, 1e-10), 'randreal(0, 10000000000, 1e-10): too many decimal places'],
    [() => rng().randreal(0, Infinity, 1), 'cannot read the decimals of Infinity'],
    [() => rng().randvec(0, 1, 2), 'randvec(0, ...): n must be a positive integer'],
    [() => rng().randvec(3, 0, 0), 'randvec: the range 0..0 only contains the zero vector'],
    [() => rng().choose([]), 'choose: no options'],
  ])('refuses bad arguments %#', (fn, message) => {
    expect(fn).toThrow(RangeError);
    expect(fn).toThrow(message);
  });

  it('randint(5, 5) returns 5 and consumes one output', () => {
    const a = rng();
    expect(a.randint(5, 5)).toBe(5);
    expect(a.outputs).toBe(1);
  });

  it('randreal lands exactly on the decimal grid, ends included', () => {
    const seen = new Set<number>();
    const a = rng();
    for (let i = 0; i < 400; i++) seen.add(a.randreal(0, 0.3, 0.1));
    expect([...seen].sort()).toEqual([0, 0.1, 0.2, 0.3]);
    const grid = new Set<number>();
    for (let i = 0; i < 400; i++) grid.add(a.randreal(0, 1, 0.3));
    expect([...grid].sort()).toEqual([0, 0.3, 0.6, 0.9]);
  });

  it('uniform consumes two outputs and stays in [lo, hi)', () => {
    const a = rng();
    for (let i = 0; i < 1000; i++) {
      const u = a.uniform(0, 1);
      expect(u).toBeGreaterThanOrEqual(0);
      expect(u).toBeLessThan(1);
    }
    expect(a.outputs).toBe(2000);
  });

  it('randvec never returns the zero vector', () => {
    const a = rng();
    for (let i = 0; i < 500; i++) expect(a.randvec(2, 0, 1)).not.toEqual([0, 0]);
  });

  it('shuffle leaves its argument and consumes n - 1 below calls', () => {
    const items = [1, 2, 3, 4, 5];
    const a = rng();
    const out = a.shuffle(items);
    expect(items).toEqual([1, 2, 3, 4, 5]);
    expect([...out].sort()).toEqual(items);
    expect(a.outputs).toBeGreaterThanOrEqual(4);
    const one = rng();
    expect(one.shuffle(['x'])).toEqual(['x']);
    expect(one.outputs).toBe(0);
  });
});
