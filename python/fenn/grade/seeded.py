"""The seeded generator graders draw from.

It is a port of the reader's own stream: FNV-1a 64 over a seed key picks the
seed, PCG32 (XSH-RR) makes the outputs, and every derived draw consumes outputs
exactly as the reader does, so one seed gives the same numbers on every device.
All core arithmetic is on Python integers masked to 64 bits; floating point only
enters where the reader itself works in doubles (randreal, uniform).
"""

import math
from collections.abc import Sequence

__all__ = ["Rng", "fnv1a64", "seed_key", "rng"]

MASK64 = (1 << 64) - 1
FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3
PCG_MULT = 6364136223846793005
TWO_32 = 4294967296
TWO_53 = 9007199254740992.0
_SAFE_MAX = (1 << 53) - 1


def fnv1a64(data):
    """FNV-1a 64-bit hash of bytes."""
    h = FNV_OFFSET
    for byte in bytes(data):
        h ^= byte
        h = (h * FNV_PRIME) & MASK64
    return h


def seed_key(book_id, exercise_id, variant, purpose):
    """The UTF-8 seed key: the four texts joined by a zero byte."""
    parts = (str(book_id), str(exercise_id), str(int(variant)), str(purpose))
    return b"\x00".join(p.encode("utf-8") for p in parts)


def _is_int(x):
    return isinstance(x, int) and not isinstance(x, bool)


def _swap_halves(seed):
    return ((seed & 0xFFFFFFFF) << 32) | (seed >> 32)


def _round_half_up(x):
    f = math.floor(x)
    return f + 1 if x - f >= 0.5 else f


class Rng:
    """A PCG32 stream; every draw comes from it in call order."""

    __slots__ = ("state", "inc")

    def __init__(self, initstate, initseq):
        self.inc = ((int(initseq) << 1) | 1) & MASK64
        self.state = 0
        self.u32()
        self.state = (self.state + int(initstate)) & MASK64
        self.u32()

    @classmethod
    def from_seed(cls, seed):
        if not _is_int(seed):
            raise TypeError(f"the seed must be an integer, not {seed!r}")
        if seed < 0 or seed > MASK64:
            raise ValueError(f"the seed must be between 0 and 2**64 - 1, not {seed}")
        return cls(seed, _swap_halves(seed))

    @classmethod
    def for_seed(cls, book_id, exercise_id, variant, purpose):
        return cls.from_seed(fnv1a64(seed_key(book_id, exercise_id, variant, purpose)))

    def __repr__(self):
        return f"Rng(state={self.state:#018x}, inc={self.inc:#018x})"

    # -- draws -----------------------------------------------------------------

    def u32(self):
        old = self.state
        self.state = (old * PCG_MULT + self.inc) & MASK64
        x = (((old >> 18) ^ old) >> 27) & 0xFFFFFFFF
        r = old >> 59
        return ((x >> r) | (x << ((-r) & 31))) & 0xFFFFFFFF

    def below(self, n):
        if not _is_int(n):
            raise TypeError(f"below(n): n must be an integer, not {n!r}")
        if n < 1 or n > TWO_32:
            raise ValueError(f"below({n}): n must be between 1 and 2**32")
        threshold = (TWO_32 - n) % n
        while True:
            u = self.u32()
            if u >= threshold:
                return u % n

    def randint(self, lo, hi):
        if not _is_int(lo):
            raise TypeError(f"randint: lo must be an integer, not {lo!r}")
        if not _is_int(hi):
            raise TypeError(f"randint: hi must be an integer, not {hi!r}")
        if hi < lo:
            raise ValueError(f"randint({lo}, {hi}): need lo <= hi")
        return lo + self.below(hi - lo + 1)

    def randreal(self, lo, hi, step):
        for x in (lo, hi, step):
            if not (isinstance(x, (int, float)) and not isinstance(x, bool)):
                raise ValueError(f"randreal needs finite numbers, not {x!r}")
        if not (step > 0 and lo <= hi):
            raise ValueError(f"randreal({lo}, {hi}, {step}): need step > 0 and lo <= hi")
        for x in (lo, hi, step):
            if isinstance(x, float) and not math.isfinite(x):
                raise ValueError(f"randreal needs finite numbers, not {x!r}")
        too_many = f"randreal({lo}, {hi}, {step}): too many decimal places"
        places = max(_places(lo), _places(hi), _places(step))
        try:
            # A scale or a scaled end beyond what a float holds is a range too large, as for the reader.
            scale = float(10**places)
            lo_s = _round_half_up(float(lo) * scale)
            hi_s = _round_half_up(float(hi) * scale)
            step_s = _round_half_up(float(step) * scale)
        except OverflowError:
            raise ValueError(too_many) from None
        span = hi_s - lo_s
        if span > _SAFE_MAX or step_s <= 0:
            raise ValueError(too_many)
        # The reader divides in doubles; doing the same keeps the count identical.
        k = self.randint(0, math.floor(float(span) / float(step_s)))
        return (float(lo_s) + float(step_s) * float(k)) / scale

    def uniform(self, lo, hi):
        lo = float(lo)
        hi = float(hi)
        x = self.u32()
        y = self.u32()
        u = (x >> 5) * 67108864 + (y >> 6)
        return lo + ((hi - lo) * float(u)) / TWO_53

    def random(self):
        return self.uniform(0.0, 1.0)

    def randvec(self, n, lo, hi):
        if not _is_int(n):
            raise TypeError(f"randvec: n must be an integer, not {n!r}")
        if n < 1:
            raise ValueError(f"randvec({n}, ...): n must be at least 1")
        if lo == 0 and hi == 0:
            raise ValueError("randvec: the range 0..0 only contains the zero vector")
        while True:
            values = [self.randint(lo, hi) for _ in range(n)]
            if any(v != 0 for v in values):
                return values

    def choose(self, items):
        if not isinstance(items, Sequence):
            items = list(items)
        if len(items) == 0:
            raise ValueError("choose: no items to choose from")
        return items[self.below(len(items))]

    choice = choose

    def shuffle(self, items):
        out = list(items)
        for i in range(len(out) - 1, 0, -1):
            j = self.below(i + 1)
            out[i], out[j] = out[j], out[i]
        return out


def _places(x):
    """Decimal places from the shortest round-trip text: digits after the point minus the exponent."""
    if _is_int(x):
        return 0
    text = repr(float(x))
    mantissa, _, exp = text.partition("e")
    exponent = int(exp) if exp else 0
    whole, _, frac = mantissa.partition(".")
    if not exp and frac == "0":
        frac = ""
    return max(0, len(frac) - exponent)


def rng(seed):
    """The grader's generator for a seed (usually the grader's own seed)."""
    if not _is_int(seed) or seed < 0 or seed > MASK64:
        raise ValueError(f"rng: seed must be a whole number from 0 to 2**64 - 1, not {seed!r}")
    return Rng.from_seed(seed)
