// The one deterministic generator behind every random choice of the reader:
// PCG32 (XSH-RR) seeded from the FNV-1a 64 hash of a seed key. The core works
// on exact unsigned 64-bit integers (BigInt); no floating-point step touches
// the state or the hash, so the same key gives the same numbers everywhere,
// including in the Python grading library.

const MASK64 = (1n << 64n) - 1n;
const FNV_OFFSET = 0xcbf29ce484222325n;
const FNV_PRIME = 0x100000001b3n;
const PCG_MULT = 6364136223846793005n;
const TWO32 = 4294967296;
const TWO53 = 9007199254740992;

const encoder = new TextEncoder();

/** FNV-1a 64 over bytes (or the UTF-8 bytes of a text). */
export function fnv1a64(data: Uint8Array | string): bigint {
  const bytes = typeof data === 'string' ? encoder.encode(data) : data;
  let h = FNV_OFFSET;
  for (let i = 0; i < bytes.length; i++) {
    h ^= BigInt(bytes[i]);
    h = (h * FNV_PRIME) & MASK64;
  }
  return h;
}

/** UTF-8 bytes of texts joined by single 0x00 bytes. */
export function joinKey(parts: readonly string[]): Uint8Array {
  const encoded = parts.map((p) => encoder.encode(p));
  const total = encoded.reduce((n, b) => n + b.length, 0) + Math.max(0, parts.length - 1);
  const out = new Uint8Array(total);
  let at = 0;
  encoded.forEach((b, i) => {
    if (i > 0) out[at++] = 0;
    out.set(b, at);
    at += b.length;
  });
  return out;
}

function variantText(variant: number | bigint): string {
  if (typeof variant === 'bigint') {
    if (variant < 0n) throw new RangeError(`variant must be a whole number of 0 or more, found ${variant}`);
    return variant.toString(10);
  }
  if (!Number.isSafeInteger(variant) || variant < 0) {
    throw new RangeError(`variant must be a whole number of 0 or more, found ${variant}`);
  }
  return variant.toString(10);
}

/** The seed key: book id, exercise id, variant in decimal and purpose, joined by 0x00. */
export function seedKey(bookId: string, exerciseId: string, variant: number | bigint, purpose: string): Uint8Array {
  return joinKey([bookId, exerciseId, variantText(variant), purpose]);
}

/** The hash with its two 32-bit halves swapped. */
export function swapHalves(h: bigint): bigint {
  return ((h >> 32n) | (h << 32n)) & MASK64;
}

/** Why a drawing operation refused its arguments (the evaluator reports it as a `type` error). */
export class DrawRangeError extends RangeError {
  constructor(message: string) {
    super(message);
    this.name = 'RangeError';
  }
}

function decimalPlaces(x: number): number {
  const text = String(x);
  const m = /^-?(\d+)(?:\.(\d+))?(?:e([+-]?\d+))?$/.exec(text);
  if (!m) throw new DrawRangeError(`cannot read the decimals of ${text}`);
  const frac = m[2] ? m[2].length : 0;
  const exp = m[3] ? Number(m[3]) : 0;
  return Math.max(0, frac - exp);
}

/** The seeded PCG32 generator, on exact 64-bit integers so every device and the grading library draw the same numbers. */
export class Rng {
  state = 0n;
  inc = 0n;
  /** How many core outputs were taken; tests and budgets read it. */
  outputs = 0;

  /** The reference pcg32_srandom. */
  constructor(initstate: bigint, initseq: bigint) {
    this.inc = ((initseq << 1n) | 1n) & MASK64;
    this.state = 0n;
    this.step();
    this.state = (this.state + (initstate & MASK64)) & MASK64;
    this.step();
    this.outputs = 0;
  }

  /** A stream from a bare 64-bit hash: initstate = h, initseq = h with its halves swapped. */
  static fromHash(h: bigint): Rng {
    const v = h & MASK64;
    return new Rng(v, swapHalves(v));
  }

  private step(): number {
    const old = this.state;
    this.state = (old * PCG_MULT + this.inc) & MASK64;
    const x = Number((((old >> 18n) ^ old) >> 27n) & 0xffffffffn);
    const r = Number(old >> 59n);
    return ((x >>> r) | (x << (-r & 31))) >>> 0;
  }

  u32(): number {
    this.outputs++;
    return this.step();
  }

  below(n: number): number {
    if (!Number.isInteger(n) || n < 1 || n > TWO32) {
      throw new DrawRangeError(`below(${n}): n must be an integer in 1..2^32`);
    }
    const t = (TWO32 - n) % n;
    for (;;) {
      const u = this.u32();
      if (u >= t) return u % n;
    }
  }

  randint(lo: number, hi: number): number {
    if (!Number.isInteger(lo) || !Number.isInteger(hi) || lo > hi) {
      throw new DrawRangeError(`randint(${lo}, ${hi}): bounds must be integers with lo <= hi`);
    }
    return lo + this.below(hi - lo + 1);
  }

  randreal(lo: number, hi: number, step: number): number {
    if (!(step > 0) || !(lo <= hi)) {
      throw new DrawRangeError(`randreal(${lo}, ${hi}, ${step}): need step > 0 and lo <= hi`);
    }
    const places = Math.max(decimalPlaces(lo), decimalPlaces(hi), decimalPlaces(step));
    const scale = 10 ** places;
    const L = Math.round(lo * scale);
    const H = Math.round(hi * scale);
    const S = Math.round(step * scale);
    const span = H - L;
    if (!Number.isSafeInteger(span) || !Number.isFinite(scale) || !(S > 0)) {
      throw new DrawRangeError(`randreal(${lo}, ${hi}, ${step}): too many decimal places`);
    }
    return (L + S * this.randint(0, Math.floor(span / S))) / scale;
  }

  uniform(lo: number, hi: number): number {
    const a = this.u32();
    const b = this.u32();
    const i = (a >>> 5) * 67108864 + (b >>> 6);
    return lo + ((hi - lo) * i) / TWO53;
  }

  randvec(n: number, lo: number, hi: number): number[] {
    if (!Number.isInteger(n) || n < 1) throw new DrawRangeError(`randvec(${n}, ...): n must be a positive integer`);
    if (lo === 0 && hi === 0) throw new DrawRangeError('randvec: the range 0..0 only contains the zero vector');
    for (;;) {
      const v: number[] = [];
      for (let i = 0; i < n; i++) v.push(this.randint(lo, hi));
      if (v.some((x) => x !== 0)) return v;
    }
  }

  choose<T>(items: readonly T[]): T {
    if (items.length === 0) throw new DrawRangeError('choose: no options');
    return items[this.below(items.length)];
  }

  shuffle<T>(items: readonly T[]): T[] {
    const out = items.slice();
    for (let i = out.length - 1; i >= 1; i--) {
      const j = this.below(i + 1);
      const t = out[i];
      out[i] = out[j];
      out[j] = t;
    }
    return out;
  }
}

/** A new stream for one drawing purpose of one exercise variant. */
export function forSeed(bookId: string, exerciseId: string, variant: number | bigint, purpose: string): Rng {
  return Rng.fromHash(fnv1a64(seedKey(bookId, exerciseId, variant, purpose)));
}

/** The seed handed to code graders: the top 53 bits of the "grader" hash, exact as a double. */
export function graderSeed(bookId: string, exerciseId: string, variant: number | bigint): number {
  return Number(fnv1a64(seedKey(bookId, exerciseId, variant, 'grader')) >> 11n);
}

/** The identity of an explore's draws. */
export interface DrawIdentity {
  explore: string;
  seed: number;
}

/** The draw identity of an explore, its seed taken as 0 when the book gives none. */
export function drawIdentity(explore: { id: string; seed?: number | null }): DrawIdentity {
  return { explore: explore.id, seed: explore.seed ?? 0 };
}

/** The press count read from `__draw_press`: a plain whole number 0..2^53 - 1, else 0. */
export function pressCount(value: unknown): number {
  if (typeof value === 'number' && Number.isSafeInteger(value) && value >= 0) return value;
  return 0;
}

/** The hash of a figure item's stream for one press and step. */
export function figureHash(id: DrawIdentity, press: number, itemName: string, step = 0): bigint {
  return fnv1a64(joinKey(['fenn-draws', id.explore, String(id.seed), String(press), itemName, String(step)]));
}

/** The stream a figure item draws from, for one press of "new draw" and one step. */
export function figureStream(id: DrawIdentity, press: number, itemName: string, step = 0): Rng {
  return Rng.fromHash(figureHash(id, press, itemName, step));
}
