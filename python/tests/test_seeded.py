import math

import pytest

from fenn.grade.seeded import Rng, fnv1a64, rng, seed_key


def _apply(stream, draw):
    op, args = draw["op"], draw["args"]
    return getattr(stream, op)(*args)


def test_fnv1a64_reference_values(seeded_vectors):
    for case in seeded_vectors["fnv1a64"]:
        assert fnv1a64(case["text"].encode("utf-8")) == int(case["hash"], 16), case
    assert fnv1a64(b"") == 0xCBF29CE484222325


def test_pcg32_reference_outputs(seeded_vectors):
    # The published pcg32 demo: initstate 42, initseq 54.
    for case in seeded_vectors["pcg32"]:
        stream = Rng(int(case["initstate"], 16), int(case["initseq"], 16))
        assert [stream.u32() for _ in case["u32"]] == case["u32"]
    demo = Rng(42, 54)
    assert [demo.u32() for _ in range(6)] == [0xA15C02B7, 0x7B47F409, 0xBA1D3330, 0x83D2F293, 0xBFA4784B, 0xCBED606E]


def test_streams_match_reader(seeded_vectors):
    for case in seeded_vectors["streams"]:
        key = seed_key(case["bookId"], case["exerciseId"], case["variant"], case["purpose"])
        assert key.hex() == case["key"]
        assert fnv1a64(key) == int(case["hash"], 16)
        assert (
            fnv1a64(seed_key(case["bookId"], case["exerciseId"], case["variant"], "grader")) >> 11 == case["graderSeed"]
        )
        stream = Rng.for_seed(case["bookId"], case["exerciseId"], case["variant"], case["purpose"])
        assert [stream.u32() for _ in case["u32"]] == case["u32"]
        _check_draws(Rng.for_seed(case["bookId"], case["exerciseId"], case["variant"], case["purpose"]), case["draws"])


def test_from_seed_matches_reader(seeded_vectors):
    for case in seeded_vectors["fromSeed"]:
        seed = int(case["seed"], 16)
        stream = Rng.from_seed(seed)
        assert [stream.u32() for _ in case["u32"]] == case["u32"]
        _check_draws(Rng.from_seed(seed), case.get("draws", []))


def _check_draws(stream, draws):
    for draw in draws:
        before = _copy(stream)
        result = _apply(stream, draw)
        assert result == draw["result"], draw
        assert _outputs_between(before, stream) == draw["outputs"], draw


def _copy(stream):
    clone = object.__new__(Rng)
    clone.state, clone.inc = stream.state, stream.inc
    return clone


def _outputs_between(before, after):
    """How many core outputs take the copy taken before a draw to the state after it."""
    for count in range(200):
        if before.state == after.state:
            return count
        before.u32()
    raise AssertionError("the draw consumed more than 200 outputs")


@pytest.mark.parametrize(
    "seed, error, text",
    [
        (-1, ValueError, "the seed must be between 0 and 2**64 - 1, not -1"),
        (2**64, ValueError, f"the seed must be between 0 and 2**64 - 1, not {2**64}"),
        (True, TypeError, "the seed must be an integer, not True"),
        (1.0, TypeError, "the seed must be an integer, not 1.0"),
    ],
)
def test_from_seed_refuses(seed, error, text):
    with pytest.raises(error) as info:
        Rng.from_seed(seed)
    assert str(info.value) == text


@pytest.mark.parametrize("seed", [-1, True, 2**64, 1.5, "1"])
def test_rng_function_refuses(seed):
    with pytest.raises(ValueError) as info:
        rng(seed)
    assert str(info.value) == f"rng: seed must be a whole number from 0 to 2**64 - 1, not {seed!r}"


def test_below_edges():
    a, b = Rng.from_seed(7), Rng.from_seed(7)
    assert a.below(1) == 0
    b.u32()
    assert a.u32() == b.u32()  # below(1) consumed one draw
    c, d = Rng.from_seed(9), Rng.from_seed(9)
    assert c.below(2**32) == d.u32()
    for bad, error in [(0, ValueError), (2**32 + 1, ValueError), (2.0, TypeError), (True, TypeError)]:
        with pytest.raises(error):
            Rng.from_seed(1).below(bad)


def test_randint_and_randreal():
    s = Rng.from_seed(3)
    assert {s.randint(1, 3) for _ in range(200)} == {1, 2, 3}
    with pytest.raises(ValueError, match=r"randint\(5, 4\): need lo <= hi"):
        s.randint(5, 4)
    with pytest.raises(TypeError, match="randint: lo must be an integer"):
        s.randint(1.0, 4)
    assert {s.randreal(0, 1, 0.25) for _ in range(300)} == {0, 0.25, 0.5, 0.75, 1}
    assert 0.3 in {s.randreal(0, 0.3, 0.1) for _ in range(300)}
    with pytest.raises(ValueError, match=r"randreal\(1, 0, 0.1\): need step > 0 and lo <= hi"):
        s.randreal(1, 0, 0.1)
    with pytest.raises(ValueError, match="randreal needs finite numbers"):
        s.randreal(0, math.inf, 1)
    # Ranges whose scaled form is too large, down to a scale or an end no float holds, are all
    # refused the same way, as the reader refuses them.
    for lo, hi, step in [(0, 1e10, 1e-10), (0, 1, 5e-324), (0, 1e300, 1e-10), (-1e300, 0, 0.5), (0, 10**400, 1)]:
        with pytest.raises(ValueError, match="too many decimal places"):
            s.randreal(lo, hi, step)


def test_uniform_random_randvec_choose_shuffle():
    s = Rng.from_seed(11)
    values = [s.uniform(2, 3) for _ in range(500)]
    assert all(2 <= v < 3 for v in values)
    t, u = Rng.from_seed(5), Rng.from_seed(5)
    assert t.random() == u.uniform(0, 1)
    with pytest.raises(ValueError, match="only contains the zero vector"):
        s.randvec(3, 0, 0)
    with pytest.raises(ValueError, match=r"randvec\(0, ...\): n must be at least 1"):
        s.randvec(0, 1, 2)
    assert all(s.randvec(2, -1, 1) != [0, 0] for _ in range(300))
    with pytest.raises(ValueError, match="choose: no items to choose from"):
        s.choose([])
    assert s.choice is not None and Rng.choice is Rng.choose
    items = (1, 2, 3, 4)
    shuffled = s.shuffle(items)
    assert isinstance(shuffled, list) and sorted(shuffled) == [1, 2, 3, 4] and items == (1, 2, 3, 4)
    v, w = Rng.from_seed(8), Rng.from_seed(8)
    assert v.shuffle([]) == [] and v.shuffle(["x"]) == ["x"]
    assert v.u32() == w.u32()  # no draws consumed
